// What every storage of the object database guarantees, over each of them:
// unique names, identifiers never handed out twice, records that come back
// byte for byte (or as damaged), one transaction per change, the write lock,
// and other connections' changes seen. Then what only a server database has:
// roles that may only read, schemas it must not touch, addresses in messages.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "host/db/DBException.h"
#include "host/db/DBStorage.h"
#include "host/db/DatabaseDirectory.h"
#include "support/StorageBackends.h"
#ifdef BLASTSEARCH_HAVE_POSTGRES
#include "host/db/PostgresStorage.h"
#include "support/PostgresServer.h"
#endif

namespace blastsearch {

namespace {

constexpr int kTable = 201;

CStoredObject Row(unsigned long id, const std::string& name) {
  CStoredObject row;
  row.m_recordId = id;
  row.m_name = name;
  row.m_objType = 15;
  row.m_creationTime = 1700000000;
  row.m_tableNumber = 3;
  row.m_tableText = "text of " + name;
  row.m_author = "someone";
  return row;
}

class StorageTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!m_database.SkipReason().empty()) GTEST_SKIP() << m_database.SkipReason();
  }
  CBackendDatabase m_database{GetParam()};
};

TEST_P(StorageTest, NamesStayUniqueAndIdentifiersAreNeverHandedOutTwice) {
  auto storage = m_database.Open();
  const unsigned long first = storage->ReserveRecordId(kTable);
  const unsigned long second = storage->ReserveRecordId(kTable);
  EXPECT_LT(first, second);
  EXPECT_EQ(storage->PeekRecordId(kTable), second + 1);
  storage->PutObject(kTable, Row(first, "a"), "ra");
  storage->PutObject(kTable, Row(second, "b"), "rb");
  EXPECT_THROW(storage->PutObject(kTable, Row(77, "a"), "dup"), CDBException);
  EXPECT_FALSE(storage->FindObjectById(kTable, 77, nullptr));
  // A refused step leaves the change usable; what it did stays out.
  {
    CDBWriteTransaction write(*storage);
    EXPECT_THROW(storage->PutObject(kTable, Row(78, "b"), "dup"), CDBException);
    EXPECT_THROW(storage->RenameObject(kTable, second, "a"), CDBException);
    const unsigned long group = storage->CreateSubbase(kTable, "group");
    EXPECT_THROW(storage->CreateSubbase(kTable, "group"), CDBException);
    EXPECT_THROW(storage->RenameSubbase(kTable, storage->CreateSubbase(kTable, "g2"), "group"),
                 CDBException);
    storage->AddToSubbase(kTable, group, first);
    storage->PutObject(kTable, Row(79, "c"), "rc");
    write.Commit();
  }
  EXPECT_TRUE(storage->FindObjectByName(kTable, "c", nullptr));
  EXPECT_FALSE(storage->FindObjectById(kTable, 78, nullptr));
  EXPECT_TRUE(storage->FindObjectByName(kTable, "b", nullptr));
  EXPECT_EQ(storage->SubbaseMembers(kTable, storage->FindSubbase(kTable, "group")),
            std::vector<unsigned long>{first});
  // Deleting the highest does not give its identifier out again, nor does a
  // rolled-back change.
  EXPECT_TRUE(storage->DeleteObject(kTable, 79));
  EXPECT_FALSE(storage->DeleteObject(kTable, 79));
  EXPECT_GT(storage->ReserveRecordId(kTable), 79u);
  storage->NoteRecordId(kTable, 500);
  EXPECT_EQ(storage->ReserveRecordId(kTable), 501u);
  EXPECT_EQ(m_database.Open()->ReserveRecordId(kTable), 502u);  // another connection
  EXPECT_EQ(storage->ReserveRecordId(kTable + 1), 1u);          // tables count apart
  EXPECT_EQ(storage->CountObjects(kTable), 2u);
  EXPECT_EQ(storage->IntegrityCheck(), "ok");
}

TEST_P(StorageTest, TheHighestNumberAfterANameIsFound) {
  auto storage = m_database.Open();
  const char* names[] = {"a_",   "a_9",   "a_10",  "a_007", "a_0000000099",
                         "a_5x", "a_1_5", "ab_40", "b_77"};
  unsigned long id = 1;
  for (const char* name : names) storage->PutObject(kTable, Row(id++, name), "r");
  struct Case {
    const char* prefix;
    unsigned long highest;
  };
  // 1 to 9 digits after the prefix, leading zeros allowed; nothing else counts.
  for (const Case& c : {Case{"a_", 10}, Case{"ab_", 40}, Case{"b_", 77}, Case{"c_", 0},
                        Case{"a_1_", 5}, Case{"a_0", 99}}) {
    EXPECT_EQ(storage->HighestNameNumber(kTable, c.prefix), c.highest) << c.prefix;
  }
}

TEST_P(StorageTest, RecordsComeBackByteForByteOrAsDamaged) {
  auto storage = m_database.Open();
  const std::string bytes("\x00\x01\xFF\xFE record \x80 end", 18);
  struct Case {
    unsigned long id;
    std::string record;
    bool damaged;
  };
  const Case cases[] = {
      {1, bytes, false}, {2, "", false}, {3, std::string(70000, 'q'), false}, {4, "plain", true}};
  for (const Case& c : cases) {
    storage->PutObject(kTable, Row(c.id, "r" + std::to_string(c.id)), c.record);
  }
  for (const Case& c : cases) {
    if (c.damaged) m_database.DamageRecord(kTable, c.id);
  }
  auto reader = m_database.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string record = "stale";
    ASSERT_TRUE(reader->ReadRecord(kTable, c.id, record));
    EXPECT_EQ(record, c.damaged ? std::string() : c.record);
  }
  std::string none;
  EXPECT_FALSE(reader->ReadRecord(kTable, 99, none));
  CStoredObject row;
  ASSERT_TRUE(reader->FindObjectByName(kTable, "r1", &row));
  const CStoredObject expected = Row(1, "r1");
  EXPECT_EQ(row.m_tableText, expected.m_tableText);
  EXPECT_EQ(row.m_author, expected.m_author);
  EXPECT_EQ(row.m_creationTime, expected.m_creationTime);
  EXPECT_EQ(reader->NamesWithPrefix(kTable, "r"),
            (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
}

// What a connection stores, another reads: keywords, field values and their
// definitions, creators, subbases.
TEST_P(StorageTest, EverythingBesideTheRecordsIsSharedByEveryConnection) {
  auto writer = m_database.Open();
  writer->PutObject(kTable, Row(1, "one"), "r1");
  writer->PutObject(kTable, Row(2, "two"), "r2");
  writer->AddKeyword(kTable, "beta");
  writer->AddKeyword(kTable, "alpha");
  writer->AddKeyword(kTable, "beta");
  writer->SetFieldValues(kTable, 1, 10001, {"x", "y"});
  CUDFieldDef def;
  def.m_strName = "Lab";
  def.m_valueKind = 1;
  def.m_objType = 15;
  const int field = writer->PutUDFieldDef(def);
  writer->SaveCreator("ann", "record of ann");
  const unsigned long group = writer->CreateSubbase(kTable, "group");
  writer->AddToSubbase(kTable, group, 2);
  writer->AddToSubbase(kTable, group, 1);
  EXPECT_THROW(writer->CreateSubbase(kTable, "group"), CDBException);

  auto reader = m_database.Open();
  std::string creator;
  struct Check {
    const char* what;
    std::function<bool()> holds;
  };
  const Check checks[] = {
      {"keywords",
       [&] {
         return reader->Keywords(kTable) == std::vector<std::string>{"alpha", "beta"};
       }},
      {"field values",
       [&] {
         return reader->FieldValues(kTable, 1, 10001) == std::vector<std::string>{"x", "y"};
       }},
      {"field definition",
       [&] {
         const auto defs = reader->UDFieldDefs();
         return field >= kFirstUDFieldId && defs.size() == 1 && defs[0].m_strName == "Lab" &&
                defs[0].m_fieldId == field;
       }},
      {"creator",
       [&] { return reader->LoadCreator("ann", creator) && creator == "record of ann"; }},
      {"no other creator", [&] { return !reader->LoadCreator("bob", creator); }},
      {"subbase", [&] { return reader->FindSubbase(kTable, "group") == group; }},
      {"members",
       [&] {
         return reader->SubbaseMembers(kTable, group) == std::vector<unsigned long>{1, 2};
       }},
  };
  for (const Check& check : checks) EXPECT_TRUE(check.holds()) << check.what;

  EXPECT_TRUE(writer->DeleteObject(kTable, 1));
  EXPECT_EQ(reader->SubbaseMembers(kTable, group), std::vector<unsigned long>{2});
  EXPECT_TRUE(reader->FieldValues(kTable, 1, 10001).empty());
  writer->DeleteSubbase(kTable, group);
  EXPECT_EQ(reader->FindSubbase(kTable, "group"), 0u);
  EXPECT_THROW(reader->SubbaseMembers(kTable, group), CDBException);
  EXPECT_TRUE(writer->DeleteUDFieldDef("Lab"));
  EXPECT_FALSE(writer->DeleteUDFieldDef("Lab"));
}

// The data version once it moved from `seen`, waiting up to five seconds
// (a server tells of another connection's commit a moment after it).
std::uint64_t VersionAfter(CDBStorage& storage, std::uint64_t seen) {
  std::uint64_t version = storage.DataVersion();
  for (int i = 0; i < 500 && version == seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    version = storage.DataVersion();
  }
  return version;
}

// Following other clients: each commit of another connection moves the
// version once (the window lists again), however often it is asked; its
// own commits, changes undone and reads never move it.
TEST_P(StorageTest, EveryOtherClientsCommitMovesTheVersionOnce) {
  auto watcher = m_database.Open();
  auto other = m_database.Open();
  std::uint64_t seen = watcher->DataVersion();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    other->AddKeyword(kTable, "k" + std::to_string(round));
    const std::uint64_t moved = VersionAfter(*watcher, seen);
    EXPECT_NE(moved, seen);
    EXPECT_EQ(watcher->DataVersion(), moved);
    seen = moved;
    watcher->AddKeyword(kTable, "own" + std::to_string(round));
    {
      CDBWriteTransaction undone(*other);
      other->AddKeyword(kTable, "undone");
    }
    (void)other->Keywords(kTable);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(watcher->DataVersion(), seen);
  }
  // Several commits between two looks move it at least once.
  other->AddKeyword(kTable, "a");
  other->AddKeyword(kTable, "b");
  EXPECT_NE(VersionAfter(*watcher, seen), seen);
}

// One change at a time: a second writer that will not wait is refused while
// the first holds the lock; a rolled-back change leaves nothing; another
// connection's commit moves the data version, one's own does not.
TEST_P(StorageTest, OneWriterAtATimeAndOthersChangesAreSeen) {
  auto first = m_database.Open();
  auto second = m_database.Open(0);
  const std::uint64_t seen = first->DataVersion();
  {
    CDBWriteTransaction write(*first);
    EXPECT_THROW(CDBWriteTransaction{*second}, CDBException);
    EXPECT_THROW(first->BeginWrite(), CDBException);
    first->PutObject(kTable, Row(1, "kept"), "r");
    write.Commit();
  }
  EXPECT_EQ(first->DataVersion(), seen);
  {
    CDBWriteTransaction write(*second);
    second->PutObject(kTable, Row(2, "undone"), "r");
  }
  EXPECT_FALSE(first->FindObjectById(kTable, 2, nullptr));
  second->AddKeyword(kTable, "from the second");
  EXPECT_NE(VersionAfter(*first, seen), seen);
  EXPECT_TRUE(second->FindObjectByName(kTable, "kept", nullptr));
}

// Every change to a subbase that is not there is refused naming it, changes
// nothing, and leaves no change open: alone, or as a step of a larger change
// that goes on.
TEST_P(StorageTest, ChangesOfAMissingSubbaseAreRefusedAndLeaveNoChangeOpen) {
  auto storage = m_database.Open();
  storage->PutObject(kTable, Row(1, "one"), "r1");
  const unsigned long group = storage->CreateSubbase(kTable, "group");
  storage->AddToSubbase(kTable, group, 1);
  const unsigned long missing = group + 100;
  struct Change {
    const char* what;
    std::function<void()> run;
  };
  const Change changes[] = {
      {"rename", [&] { storage->RenameSubbase(kTable, missing, "other"); }},
      {"delete", [&] { storage->DeleteSubbase(kTable, missing); }},
      {"clear", [&] { storage->ClearSubbase(kTable, missing); }},
      {"add", [&] { storage->AddToSubbase(kTable, missing, 1); }},
      {"remove", [&] { storage->RemoveFromSubbase(kTable, missing, 1); }},
      {"rename in another table", [&] { storage->RenameSubbase(kTable + 1, group, "other"); }},
      {"clear in another table", [&] { storage->ClearSubbase(kTable + 1, group); }},
  };
  for (const bool inLargerChange : {false, true}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (inLargerChange ? " (step)" : " (alone)"));
      std::optional<CDBWriteTransaction> write;
      if (inLargerChange) write.emplace(*storage);
      try {
        change.run();
        ADD_FAILURE() << "not refused";
      } catch (const CDBException& e) {
        EXPECT_NE(std::string(e.what()).find("no subbase "), std::string::npos) << e.what();
      }
      EXPECT_EQ(storage->InTransaction(), inLargerChange);
      if (write) {
        storage->AddKeyword(kTable, change.what);  // the larger change goes on
        write->Commit();
      }
      EXPECT_FALSE(storage->InTransaction());
    }
  }
  EXPECT_EQ(storage->FindSubbase(kTable, "group"), group);
  EXPECT_EQ(storage->SubbaseMembers(kTable, group), std::vector<unsigned long>{1});
  EXPECT_EQ(storage->Keywords(kTable).size(), std::size(changes));
}

INSTANTIATE_TEST_SUITE_P(Storages, StorageTest, ::testing::ValuesIn(StorageBackendNames()),
                         [](const auto& backend) { return backend.param; });

// Which --db values name a server database, and what messages say of them.
TEST(ServerDatabaseAddress, RecognisedAndNamedWithoutCredentials) {
  struct Case {
    const char* asked;
    bool server;
    const char* described;  // for server databases
  };
  const Case cases[] = {
      {"postgresql://ann:secret@db.lab:5433/blast?sslmode=require", true,
       "postgresql://db.lab:5433/blast"},
      {"POSTGRES://db.lab/blast", true, "postgresql://db.lab/blast"},
      {"postgresql://", true, "postgresql:///"},
      {"host=db.lab port=5433 dbname=blast user=ann password=secret", true,
       "postgresql://db.lab:5433/blast"},
      {"  dbname = 'my blast' password='se cret'", true, "postgresql:///my blast"},
      {"service=lab", true, "PostgreSQL service \"lab\""},
      {"sslmode=verify-full host=h", true, "postgresql://h/"},
      {"/data/blast", false, ""},
      {"postgresql:", false, ""},
      {"./host=x", false, ""},
      {"results=2024", false, ""},
      {"Host=x", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(IsServerDatabase(c.asked), c.server);
    if (!c.server) continue;
    const std::string described = DescribeServerDatabase(c.asked);
    EXPECT_EQ(described, c.described);
    EXPECT_EQ(described.find("secret"), std::string::npos);
    EXPECT_EQ(described.find("ann"), std::string::npos);
  }
}

#ifdef BLASTSEARCH_HAVE_POSTGRES

class PostgresOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pServer = CPostgresServer::Shared(m_strWhyNot);
    if (m_pServer == nullptr) GTEST_SKIP() << m_strWhyNot;
    m_strDb = m_pServer->NewDatabase();
  }
  std::string m_strWhyNot;
  CPostgresServer* m_pServer = nullptr;
  std::string m_strDb;
};

// A role that may only read lists and reads; each change is refused as
// read-only before anything is written, also when only part of the tables
// may be written (the server's refusal is named the same way).
TEST_F(PostgresOnly, ARoleThatMayOnlyReadIsRefusedEveryChange) {
  {
    bool created = false;
    auto owner = OpenPostgresStorage(m_pServer->ConnInfo(m_strDb), &created);
    EXPECT_TRUE(created);
    owner->PutObject(kTable, Row(1, "one"), "r1");
    owner->ReserveRecordId(kTable);
  }
  // Roles belong to the whole server, which other tests may share: named
  // after this test's database.
  const std::string reader = "reader_" + m_strDb;
  const std::string halfwriter = "halfwriter_" + m_strDb;
  m_pServer->Run(m_strDb, "CREATE ROLE " + reader + " LOGIN; CREATE ROLE " + halfwriter +
                              " LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + reader +
                              ", " + halfwriter +
                              "; GRANT SELECT ON ALL SEQUENCES IN SCHEMA public TO " + reader +
                              ", " + halfwriter + "; GRANT INSERT, UPDATE ON bs_objects, " +
                              "bs_changes TO " + halfwriter);
  for (const std::string& role : {reader, halfwriter}) {
    SCOPED_TRACE(role);
    bool created = true;
    auto storage = OpenPostgresStorage(m_pServer->ConnInfo(m_strDb, role), &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(storage->CountObjects(kTable), 1u);
    EXPECT_TRUE(storage->FindObjectByName(kTable, "one", nullptr));
    EXPECT_EQ(storage->PeekRecordId(kTable), 3u);  // 2 was reserved
    const std::function<void()> changes[] = {
        [&] { storage->PutObject(kTable, Row(5, "five"), "r5"); },
        [&] { storage->AddKeyword(kTable, "k"); },
        [&] { storage->CreateSubbase(kTable, "s"); },
        [&] { storage->SaveCreator("ann", "r"); },
        [&] { storage->ReserveRecordId(kTable); },
        [&] { storage->DeleteObject(kTable, 1); },
    };
    for (const auto& change : changes) {
      try {
        change();
        ADD_FAILURE() << "a change was not refused";
      } catch (const CDBException& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
      }
      EXPECT_FALSE(storage->InTransaction());
    }
  }
  // A change whose step the server refused is never reported stored.
  auto half = OpenPostgresStorage(m_pServer->ConnInfo(m_strDb, halfwriter));
  half->BeginWrite();
  EXPECT_THROW(half->AddKeyword(kTable, "k"), CDBException);
  EXPECT_THROW(half->Commit(), CDBException);
  EXPECT_FALSE(half->InTransaction());
  auto owner = OpenPostgresStorage(m_pServer->ConnInfo(m_strDb));
  EXPECT_EQ(owner->CountObjects(kTable), 1u);
  EXPECT_TRUE(owner->Keywords(kTable).empty());
}

// A database of another program, or of a newer schema, is refused and left
// exactly as it was.
TEST_F(PostgresOnly, ForeignAndNewerSchemasAreRefusedUntouched) {
  struct Case {
    const char* what;
    const char* setup;  // run in a database that holds our schema, or not
    bool ours;
    const char* message;
  };
  const Case cases[] = {
      {"newer", "UPDATE bs_meta SET value = '2' WHERE key = 'schema_version'", true,
       "newer version"},
      {"another program's meta", "UPDATE bs_meta SET value = 'x' WHERE key = 'application'", true,
       "another program's"},
      {"other tables", "CREATE TABLE samples(id int)", false, "holds other tables"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string db = m_pServer->NewDatabase();
    if (c.ours) OpenPostgresStorage(m_pServer->ConnInfo(db)).reset();
    m_pServer->Run(db, c.setup);
    m_pServer->Run(db, "CREATE TABLE snapshot AS SELECT count(*) AS n FROM pg_class");
    try {
      (void)OpenPostgresStorage(m_pServer->ConnInfo(db));  // throws
      ADD_FAILURE() << "opened";
    } catch (const CDBException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Nothing was made or changed: the catalogue holds what it held.
    EXPECT_NO_THROW(m_pServer->Run(
        db,
        "DO $$ BEGIN IF (SELECT n FROM snapshot) <> (SELECT count(*) - 1 FROM pg_class) "
        "THEN RAISE 'changed'; END IF; END $$"));
  }
}

// A server that cannot be reached is named by its address alone.
TEST_F(PostgresOnly, FailuresNameTheDatabaseButNeverThePassword) {
  const std::string unreachable =
      "host=" + m_pServer->Dir() + " port=1 dbname=lab user=ann password=topsecret";
  try {
    (void)OpenPostgresStorage(unreachable);  // throws
    ADD_FAILURE() << "connected";
  } catch (const CDBException& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("postgresql://" + m_pServer->Dir() + ":1/lab"), std::string::npos)
        << message;
    EXPECT_EQ(message.find("topsecret"), std::string::npos) << message;
  }
}

// A server gone in the middle of the work: each call after it fails with a
// clear message and leaves no change open.
TEST(PostgresServerGone, EveryCallAfterItFailsClearly) {
  std::string whyNot;
  std::unique_ptr<CPostgresServer> server = CPostgresServer::StartNew(whyNot);
  if (server == nullptr) GTEST_SKIP() << whyNot;
  auto storage = OpenPostgresStorage(server->ConnInfo("postgres"));
  storage->PutObject(kTable, Row(1, "one"), "r1");
  storage->BeginWrite();
  server->Kill();
  const std::function<void()> calls[] = {
      [&] { storage->PutObject(kTable, Row(2, "two"), "r2"); },
      [&] { storage->Commit(); },
      [&] { storage->CountObjects(kTable); },
      [&] { storage->AddKeyword(kTable, "k"); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "succeeded without a server";
    } catch (const CDBException& e) {
      EXPECT_NE(std::string(e.what()).find("connection to the server was lost"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_FALSE(storage->InTransaction());
}

#endif

}  // namespace

}  // namespace blastsearch
