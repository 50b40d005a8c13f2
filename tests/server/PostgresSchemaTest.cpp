// A PostgreSQL database left by an earlier server (no goods, no restore codes, its upload function
// of seven arguments) is brought up to date at start and keeps its backups, which codes then restore.
#include <string>

#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using PostgresSchemaTest = StoreFixture;

constexpr const char* kEarlierSchema =
    "CREATE TABLE players (user_id text PRIMARY KEY, latest_version bigint NOT NULL, key_digest bytea);"
    "CREATE TABLE backups (user_id text NOT NULL, version bigint NOT NULL, received_at_ms bigint NOT NULL, "
    "size bigint NOT NULL, data bytea NOT NULL, PRIMARY KEY (user_id, version));"
    "CREATE TABLE recent_uploads (user_id text NOT NULL, received_at_ms bigint NOT NULL);"
    "CREATE FUNCTION brickmoor_put_backup(p_user text, p_data bytea, p_at bigint, p_history integer, "
    "p_limit integer, p_window bigint, p_key bytea) RETURNS bigint LANGUAGE plpgsql AS "
    "$$ BEGIN RETURN -1; END $$;"
    "INSERT INTO players VALUES ('5', 2, NULL);"
    "INSERT INTO backups VALUES ('5', 1, 1700000001000, 5, 'first'), ('5', 2, 1700000002000, 6, 'second');";

TEST_P(PostgresSchemaTest, ADatabaseOfAnEarlierServerKeepsItsBackupsAndTakesGoods) {
    ASSERT_TRUE(PrivatePostgres::shared()->query(databaseUrl_, kEarlierSchema));
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    auto earlier = operatorGet(client, "/info/get?userId=5&version=1");
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->body, "first");
    EXPECT_EQ(earlier->get_header_value("X-Backup-Has-Goods"), "no");
    auto code = client.Post("/restore/code", "userId=5", "application/x-www-form-urlencoded");
    ASSERT_TRUE(code);
    ASSERT_EQ(code->status, 200) << code->body;
    auto restored = client.Get("/restore/" + code->body);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->body, "userData1=second");

    // Uploads, also through the earlier function an instance not yet restarted calls, go on numbering.
    auto stored = uploadBoth(client, "5", "third", "goods");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->body, "stored 3\n");
    EXPECT_EQ(PrivatePostgres::shared()->query(
                  databaseUrl_,
                  "SELECT brickmoor_put_backup('5', 'fourth'::bytea, 1700000004000, 20, 30, 60000, "
                  "NULL::bytea)::text"),
              "4");
    auto goods = operatorGet(client, "/info/get?userId=5&version=3&part=goods");
    ASSERT_TRUE(goods);
    EXPECT_EQ(goods->body, "goods");
}

INSTANTIATE_TEST_SUITE_P(Stores, PostgresSchemaTest, ::testing::Values(StoreKind::PostgreSQL), storeName);

}  // namespace
}  // namespace servertest
