// A --db value (or BLASTSEARCH_DB) that names a PostgreSQL server database is
// never taken for a folder: the commands refuse it, naming the database
// without its credentials, and make nothing on the local disk.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "app/CommandRun.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDatabase.h"

namespace blastsearch {

namespace {

namespace fs = std::filesystem;

TEST(ServerDatabaseChoice, RefusedWithExitOneAndNothingMadeLocally) {
  struct Case {
    const char* db;
    bool fromEnvironment;
    std::vector<std::string> command;
    const char* named;
  };
  const Case cases[] = {
      {"postgresql://ann:pw9731@db.lab:5433/blast",
       false,
       {"list"},
       "postgresql://db.lab:5433/blast"},
      {"postgres://db.lab/blast", false, {"show", "x"}, "postgresql://db.lab/blast"},
      {"host=db.lab dbname=blast password=pw9731",
       false,
       {"list", "--json"},
       "postgresql://db.lab/blast"},
      {"service=lab", true, {"list"}, "PostgreSQL service \"lab\""},
      {"postgresql://ann:pw9731@db.lab/blast",
       true,
       {"search", "--keyword", "k"},
       "postgresql://db.lab/blast"},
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
    EXPECT_NE(run.m_strErr.find("PostgreSQL"), std::string::npos) << run.m_strErr;
    EXPECT_EQ(run.m_strErr.find("pw9731"), std::string::npos) << run.m_strErr;
    EXPECT_TRUE(fs::is_empty(scratch.Path())) << "something was made locally";
  }
  ASSERT_EQ(::chdir(before.c_str()), 0);
}

}  // namespace

}  // namespace blastsearch
