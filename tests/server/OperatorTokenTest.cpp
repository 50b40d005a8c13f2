// How a token file is read: its first line is the token, with the CR of a CRLF file and the blanks
// around it trimmed; a file whose first line holds nothing else is refused with a clear reason.
#include "server/OperatorToken.h"

#include <gtest/gtest.h>

#include <fstream>

#include "server/ScratchFolder.h"
#include "server/ServerProcess.h"

namespace servertest {
namespace {

using gameserver::OperatorToken;

class OperatorTokenTest : public ::testing::Test {
protected:
    // The counter gives every file a new name, so one test can write several. Binary mode keeps LF
    // and CRLF exactly as the case spells them, where text mode could rewrite them on some
    // platforms.
    std::string writeTokenFile(const std::string& contents) {
        const std::string path = scratch_.file("token-" + std::to_string(++files_));
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    ScratchFolder scratch_;
    int files_ = 0;
};

// Every spelling of the file has to give the same token, so all of them are held to one list of
// admitted and refused headers. What admits takes is the whole Authorization value, scheme
// included.
TEST_F(OperatorTokenTest, TheFirstLineTrimmedIsTheToken) {
    struct Case {
        const char* name;
        std::string contents;
    };
    // The case with blanks after the CR shows that trimming has to treat CR as one more blank:
    // removing only a CR at the very end of the line would leave it in the token.
    const std::vector<Case> cases = {
        {"LF", "s3cret-T0ken\n"},
        {"CRLF", "s3cret-T0ken\r\n"},
        {"no line end", "s3cret-T0ken"},
        {"leading blanks", "  \ts3cret-T0ken\n"},
        {"trailing blanks", "s3cret-T0ken \t \n"},
        {"blanks around, CRLF", " \t s3cret-T0ken\t  \r\n"},
        {"blanks after the CR", "s3cret-T0ken\r  \n"},
        {"more lines", "s3cret-T0ken\r\nnot part of it\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<OperatorToken> token = OperatorToken::readFile(writeTokenFile(c.contents), error);
        ASSERT_TRUE(token) << error;
        EXPECT_TRUE(token->admits("Bearer s3cret-T0ken"));
        // Trimming applies to the file alone. A header with an extra blank, tab or CR is refused,
        // as are a token one letter short or long, a missing scheme and an empty token.
        for (const char* refused :
             {"Bearer s3cret-T0ken\r", "Bearer  s3cret-T0ken", "Bearer s3cret-T0ken ", "Bearer s3cret-T0ke",
              "Bearer s3cret-T0kenn", "Bearer s3cret-T0ken\r\nnot part of it", "Bearer \ts3cret-T0ken",
              "s3cret-T0ken", "Bearer "}) {
            EXPECT_FALSE(token->admits(refused)) << '"' << refused << '"';
        }
    }
}

// Only the ends are trimmed: the two blanks between the words are part of the token, so a header
// with one blank or none does not match.
TEST_F(OperatorTokenTest, BlanksInsideTheTokenAreKept) {
    std::string error;
    const std::optional<OperatorToken> token =
        OperatorToken::readFile(writeTokenFile(" two  words \r\n"), error);
    ASSERT_TRUE(token) << error;
    EXPECT_TRUE(token->admits("Bearer two  words"));
    EXPECT_FALSE(token->admits("Bearer two words"));
    EXPECT_FALSE(token->admits("Bearer twowords"));
}

// The last case has a token on its second line, which must not be used: an empty first line ends
// the search.
TEST_F(OperatorTokenTest, AFirstLineOfNothingButBlanksIsNoToken) {
    for (const std::string contents : {"", "\n", "\r\n", " \t \r\n", "\r", "\nthe token on line two\n"}) {
        // Printed with escapes, so that contents made only of blanks and line ends can be told
        // apart in a failure.
        SCOPED_TRACE(testing::PrintToString(contents));
        const std::string path = writeTokenFile(contents);
        std::string error;
        EXPECT_FALSE(OperatorToken::readFile(path, error));
        EXPECT_EQ(error, "the operator token file " + path + " holds no token on its first line");
    }
}

// The server is run to its end here, since the expected result is that it exits by itself with
// code 1.
TEST_F(OperatorTokenTest, TheServerRefusesToStartOnAnEmptyToken) {
    const std::string path = writeTokenFile("  \r\n");
    const Finished run =
        runServerToEnd({"--db", "sqlite:" + scratch_.file("a.sqlite"), "--operator-token-file", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("brickmoor-server: the operator token file " + path + " holds no token"),
              std::string::npos)
        << run.output;
    // The refusal has to come before the server opens its port, not after a short spell of
    // serving.
    EXPECT_EQ(run.output.find("listening"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace servertest
