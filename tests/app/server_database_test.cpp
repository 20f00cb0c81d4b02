// The commands on a PostgreSQL server database: a server that cannot be
// reached is refused naming the database without its credentials and makes
// nothing on the local disk; a role that may only read reads and is refused
// every change as "read-only"; a connection dropped mid-command, and a
// server killed during an import, lose nothing that was reported stored.

#include <gtest/gtest.h>
#ifdef BLASTSEARCH_HAVE_POSTGRES
#include <libpq-fe.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/CommandRun.h"
#include "app/ProgramProcess.h"
#ifdef BLASTSEARCH_HAVE_POSTGRES
#include "support/PostgresServer.h"
#endif
#include "support/ScopedEnvironment.h"
#include "support/StorageBackends.h"
#include "support/TempDatabase.h"

namespace blastsearch {

namespace {

namespace fs = std::filesystem;

const fs::path kReports = fs::path(BLASTSEARCH_SOURCE_DIR) / "tests" / "data" / "blastplus";
const fs::path kProgram = fs::path(BLASTSEARCH_BINARY_DIR) / "app" / "blastsearch";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += arg + " ";
  return line;
}

// How many results `list --json` lists in the database `db`.
std::size_t ListedCount(const std::string& db) {
  const std::string listed = RunOnDatabase(db, {"list", "--json"}).m_strOut;
  std::size_t count = 0;
  for (std::size_t at = listed.find("{\"uid\":"); at != std::string::npos;
       at = listed.find("{\"uid\":", at + 1)) {
    ++count;
  }
  return count;
}

std::vector<std::string> TextReports() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(kReports)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ServerDatabase, UnreachableServerIsRefusedNamingItWithoutCredentials) {
  struct Case {
    const char* db;
    bool fromEnvironment;
    std::vector<std::string> command;
    const char* named;
  };
  const Case cases[] = {
      {"postgresql://ann:pw9731@127.0.0.1:1/blast",
       false,
       {"list"},
       "postgresql://127.0.0.1:1/blast"},
      {"host=/nonexistent_bs_socket dbname=blast password=pw9731",
       false,
       {"list", "--json"},
       "/blast"},
      {"service=bs_no_such_service", true, {"list"}, "bs_no_such_service"},
      {"postgresql://ann:pw9731@127.0.0.1:1/blast",
       true,
       {"search", "--keyword", "k"},
       "postgresql://127.0.0.1:1/blast"},
      {"postgresql://ann:pw9731@127.0.0.1:1/blast", false, {"db", "info"}, "127.0.0.1:1/blast"},
  };
  CTempDir scratch("serverdb");
  const fs::path before = fs::current_path();
  ASSERT_EQ(::chdir(scratch.Path().c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    CScopedEnvironment environment(
        "BLASTSEARCH_DB", c.fromEnvironment ? std::optional<std::string>(c.db) : std::nullopt);
    std::vector<std::string> args = c.command;
    if (!c.fromEnvironment) args.insert(args.begin(), {"--db", c.db});
    const CCommandRun run = RunCommand(args);
    EXPECT_EQ(run.m_nStatus, 1);
    EXPECT_NE(run.m_strErr.find(c.named), std::string::npos) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("cannot connect"), std::string::npos) << run.m_strErr;
    EXPECT_EQ(run.m_strErr.find("pw9731"), std::string::npos) << run.m_strErr;
    EXPECT_TRUE(fs::is_empty(scratch.Path())) << "something was made locally";
  }
  ASSERT_EQ(::chdir(before.c_str()), 0);
}

// A role granted only SELECT: every reading command answers as for the
// owner; every change is refused with exit 1 and a "read-only" line, never
// the server's own error, and changes nothing.
TEST(ServerDatabase, ReadOnlyRoleReadsAndIsRefusedEveryChange) {
  CBackendDatabase server("postgres");
  if (!server.SkipReason().empty()) GTEST_SKIP() << server.SkipReason();
  const std::string owner = server.CommandAddress();
  const std::string report = (kReports / "blastp.txt").string();
  ASSERT_EQ(RunOnDatabase(owner, {"import", report}).m_nStatus, 0);
  ASSERT_EQ(RunOnDatabase(owner, {"keyword", "add", "1", "kinase"}).m_nStatus, 0);
  ASSERT_EQ(RunOnDatabase(owner, {"comment", "set", "1", "seen"}).m_nStatus, 0);
  const std::string role = "reader_" + std::to_string(::getpid());
  server.RunAsAdmin("CREATE ROLE " + role +
                    " LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + role +
                    "; GRANT SELECT ON ALL SEQUENCES IN SCHEMA public TO " + role);
  const std::string reader = server.AddressAs(role);
  CTempDir scratch("readonly");
  const std::string archive = (scratch.Path() / "all.ba6").string();
  ASSERT_EQ(RunOnDatabase(owner, {"archive", "export", archive}).m_nStatus, 0);
  const std::vector<std::vector<std::string>> reads = {
      {"list", "--json"},
      {"show", "1", "--json"},
      {"search", "--keyword", "kinase", "--json"},
      {"search", "--text", "seen", "--field", "comment"},
      {"export", "1", "2", "--format", "tsv"},
      {"comment", "show", "1"},
      {"keyword", "list"},
      {"subbase", "list"},
      {"check"},
  };
  for (const auto& args : reads) {
    SCOPED_TRACE(Joined(args));
    const CCommandRun asOwner = RunOnDatabase(owner, args);
    const CCommandRun asReader = RunOnDatabase(reader, args);
    EXPECT_EQ(asReader.m_nStatus, 0) << asReader.m_strErr;
    EXPECT_EQ(asReader.m_strOut, asOwner.m_strOut);
  }
  const std::string listed = RunOnDatabase(owner, {"list", "--json"}).m_strOut;
  const std::vector<std::vector<std::string>> changes = {
      {"import", (kReports / "blastn.txt").string()},
      {"rename", "1", "other"},
      {"rm", "2"},
      {"duplicate", "1"},
      {"keyword", "add", "1", "more"},
      {"comment", "set", "1", "changed"},
      {"comment", "set", "1", ""},
      {"subbase", "new", "picked", "1"},
      {"search", "--keyword", "kinase", "--into", "found"},
      {"field", "define", "lab", "text"},
      {"author", "set", "--name", "Ann"},
      {"archive", "import", archive},
  };
  for (const auto& args : changes) {
    SCOPED_TRACE(Joined(args));
    const CCommandRun run = RunOnDatabase(reader, args);
    EXPECT_EQ(run.m_nStatus, 1) << run.m_strOut;
    EXPECT_NE(run.m_strErr.find("read-only"), std::string::npos) << run.m_strErr;
    EXPECT_EQ(run.m_strErr.find("permission denied"), std::string::npos) << run.m_strErr;
    EXPECT_EQ(run.m_strErr.find("ERROR"), std::string::npos) << run.m_strErr;
  }
  // Copied out of it, and refused as the target of a copy.
  const std::string copy = (scratch.Path() / "copy").string();
  EXPECT_EQ(RunOnDatabase(reader, {"db", "copy", "--to", copy}).m_nStatus, 0);
  EXPECT_EQ(RunOnDatabase(copy, {"list", "--json"}).m_strOut, listed);
  const CCommandRun into = RunOnDatabase(copy, {"db", "copy", "--to", reader});
  EXPECT_EQ(into.m_nStatus, 1);
  EXPECT_NE(into.m_strErr.find("read-only"), std::string::npos) << into.m_strErr;
  EXPECT_EQ(RunOnDatabase(owner, {"list", "--json"}).m_strOut, listed);
  EXPECT_EQ(RunOnDatabase(owner, {"comment", "show", "1"}).m_strOut, "seen\n");
  const CCommandRun info = RunOnDatabase(reader, {"db", "info"});
  EXPECT_NE(info.m_strOut.find("access: read-only"), std::string::npos) << info.m_strOut;
}

#ifdef BLASTSEARCH_HAVE_POSTGRES
// The backend of the process's connection to the server that waits for the
// write lock; 0 when none does yet.
std::string WaitingBackend(const CBackendDatabase& server) {
  PGconn* conn = PQconnectdb(server.AddressAs("").c_str());
  std::string pid;
  if (PQstatus(conn) == CONNECTION_OK) {
    PGresult* result = PQexec(conn,
                              "SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                              "AND wait_event = 'advisory' AND datname = current_database()");
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) {
      pid = PQgetvalue(result, 0, 0);
    }
    PQclear(result);
  }
  PQfinish(conn);
  return pid;
}

// A connection cut by the server while a command waits on it: the command
// says the connection was lost, exits 1, and nothing of it is stored.
TEST(ServerDatabase, ConnectionDroppedMidCommandFailsClearly) {
  CBackendDatabase server("postgres");
  if (!server.SkipReason().empty()) GTEST_SKIP() << server.SkipReason();
  const std::string db = server.CommandAddress();
  ASSERT_EQ(RunOnDatabase(db, {"import", (kReports / "blastp.txt").string()}).m_nStatus, 0);
  const std::string listed = RunOnDatabase(db, {"list", "--json"}).m_strOut;
  // Another client holds the write lock, so the rename waits on its
  // connection until the server cuts it.
  PGconn* holder = PQconnectdb(server.AddressAs("").c_str());
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
  const std::string lock = "SELECT pg_advisory_lock(" + std::to_string(0x51444231) + ")";
  PQclear(PQexec(holder, lock.c_str()));
  CCommandRun run{};
  std::thread command([&] { run = RunOnDatabase(db, {"rename", "1", "other"}); });
  std::string pid;
  for (int i = 0; i < 1000 && (pid = WaitingBackend(server)).empty(); ++i) ::usleep(10000);
  EXPECT_FALSE(pid.empty());
  if (!pid.empty()) server.RunAsAdmin("SELECT pg_terminate_backend(" + pid + ")");
  PQclear(PQexec(holder, "SELECT pg_advisory_unlock_all()"));
  command.join();
  PQfinish(holder);
  EXPECT_EQ(run.m_nStatus, 1);
  EXPECT_NE(run.m_strErr.find("connection to the server was lost"), std::string::npos)
      << run.m_strErr;
  EXPECT_EQ(RunOnDatabase(db, {"list", "--json"}).m_strOut, listed);
}

// The number of kill rounds: BLASTSEARCH_PG_KILLS (tools/pg-kills.sh), else 2.
int KillRounds() {
  const char* asked = std::getenv("BLASTSEARCH_PG_KILLS");
  return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 2;
}

// The server killed (immediately, as a crash) while an import stores its
// results, then started again: every result the import reported stored
// reads back as the same import into a folder shows it, and the database
// checks sound (nothing half-stored).
TEST(ServerFaults, ServerKilledDuringImportLosesNothingReported) {
  std::string why;
  std::unique_ptr<CPostgresServer> server = CPostgresServer::StartNew(why);
  if (server == nullptr) GTEST_SKIP() << why;
  CTempDir scratch("pgkill");
  const std::string reference = (scratch.Path() / "reference").string();
  std::vector<std::string> import{"import"};
  for (const std::string& file : TextReports()) import.push_back(file);
  ASSERT_EQ(RunOnDatabase(reference, import).m_nStatus, 0);
  const int rounds = KillRounds();
  std::size_t reported = 0;
  int cutShort = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string db = server->ConnInfo(server->NewDatabase());
    const fs::path out = scratch.Path() / "out";
    const fs::path err = scratch.Path() / "err";
    std::vector<std::string> args{"--db", db};
    args.insert(args.end(), import.begin(), import.end());
    const pid_t child = StartProgram(kProgram, args, out, err);
    ASSERT_GT(child, 0);
    // Killed after a varying share of the results was stored.
    const std::size_t wanted = 1 + static_cast<std::size_t>(round) % 6;
    for (int i = 0; i < 20000 && StoredByImport(ReadAll(out)).size() < wanted; ++i) ::usleep(500);
    server->Kill();
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(server->Restart());
    const auto stored = StoredByImport(ReadAll(out));
    reported += stored.size();
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      ++cutShort;
      EXPECT_NE(ReadAll(err).find("connection to the server was lost"), std::string::npos)
          << ReadAll(err);
    }
    for (const auto& [file, name] : stored) {
      SCOPED_TRACE(name);
      const CCommandRun shown = RunOnDatabase(db, {"show", name, "--json"});
      EXPECT_EQ(shown.m_nStatus, 0) << shown.m_strErr;
      EXPECT_EQ(shown.m_strOut, RunOnDatabase(reference, {"show", name, "--json"}).m_strOut);
    }
    const CCommandRun check = RunOnDatabase(db, {"check"});
    EXPECT_EQ(check.m_nStatus, 0) << check.m_strErr << check.m_strOut;
  }
  RecordProperty("results_reported_stored", static_cast<int>(reported));
  RecordProperty("imports_cut_short", cutShort);
  std::printf("%d rounds: %d imports cut short, %zu results reported stored, all read back\n",
              rounds, cutShort, reported);
}

// Clients importing, renaming and searching at once on one server database
// for a bounded time: every import stores everything it reports, the
// renames and searches that find their result succeed, and no client ever
// fails with the server's own error (a serialization failure or deadlock).
TEST(ServerFaults, ClientsImportingRenamingAndSearchingAtOnceLoseNothing) {
  CBackendDatabase server("postgres");
  if (!server.SkipReason().empty()) GTEST_SKIP() << server.SkipReason();
  CTempDir scratch("pgclients");
  const std::string db = server.CommandAddress();
  ASSERT_EQ(RunOnDatabase(db, {"import", (kReports / "blastx.txt").string()}).m_nStatus, 0);
  for (int clients : {2, 8}) {
    SCOPED_TRACE(std::to_string(clients) + " clients");
    const std::size_t before = ListedCount(db);
    struct CChild {
      pid_t m_pid;
      fs::path m_out;
      fs::path m_err;
      bool m_bImport;
    };
    std::vector<CChild> children;
    for (int i = 0; i < clients; ++i) {
      const std::string tag = std::to_string(clients) + "_" + std::to_string(i);
      CChild child{-1, scratch.Path() / ("out" + tag), scratch.Path() / ("err" + tag), i % 2 == 0};
      std::vector<std::string> args{"--db", db};
      if (child.m_bImport) {
        args.insert(args.end(), {"import", "--allow-duplicates"});
        for (const std::string& file : TextReports()) args.push_back(file);
        child.m_pid = StartProgram(kProgram, args, child.m_out, child.m_err);
      } else {
        // Renames the first results back and forth, and searches, in a
        // bounded loop of its own.
        const std::string script =
            "i=0; while [ $i -lt 8 ]; do i=$((i+1)); \"$0\" --db \"$1\" rename " +
            std::to_string(1 + i % 3) + " \"client " + tag +
            " $i\" || exit 1; \"$0\" --db \"$1\" " + "search --hits 1-10 --json >/dev/null; done";
        child.m_pid = StartProgram("/bin/sh", {"-c", script, kProgram.string(), db}, child.m_out,
                                   child.m_err);
      }
      ASSERT_GT(child.m_pid, 0);
      children.push_back(child);
    }
    std::size_t reported = 0;
    for (const CChild& child : children) {
      int status = 0;
      ::waitpid(child.m_pid, &status, 0);
      const std::string err = ReadAll(child.m_err);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
      for (const char* raw : {"serializ", "deadlock", "ERROR", "could not"}) {
        EXPECT_EQ(err.find(raw), std::string::npos) << err;
      }
      if (child.m_bImport) reported += StoredByImport(ReadAll(child.m_out)).size();
    }
    EXPECT_EQ(reported, static_cast<std::size_t>((clients + 1) / 2) * 3 * TextReports().size());
    EXPECT_EQ(ListedCount(db), before + reported);
    const CCommandRun check = RunOnDatabase(db, {"check"});
    EXPECT_EQ(check.m_nStatus, 0) << check.m_strErr << check.m_strOut;
    // The last rename of each renamed result holds.
    EXPECT_NE(RunOnDatabase(db, {"list", "--json"}).m_strOut.find(" 8\""), std::string::npos);
  }
}
#endif

}  // namespace

}  // namespace blastsearch
