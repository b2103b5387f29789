/*
 * Pins down the return values of the descriptor write helpers and the text PrintError appends. The
 * plain write hands back the byte count or -1, while the checking one turns the outcome into 1 or
 * 0.
 */
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "extraction/error_text.h"
#include "extraction/write_file.h"

namespace {

TEST(WriteFileTest, CountOfZeroMakesNoWriteCall) {
  // On descriptor -1 any write call would fail.
  EXPECT_EQ(MyWriteFile(-1, "x", 0), 0);
  EXPECT_EQ(MyWriteFileAndCheck(-1, "x", 0), 1);
  EXPECT_EQ(MyWriteFile(-1, "x", 1), -1);
  EXPECT_EQ(MyWriteFileAndCheck(-1, "x", 1), 0);
}

TEST(WriteFileTest, ResultIsThatOfOneWriteCall) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  // A one-page pipe makes the short write predictable: of 8192 bytes 4096 fit, and O_NONBLOCK
  // makes the next write fail instead of hanging the test.
  ASSERT_EQ(fcntl(fds[1], F_SETPIPE_SZ, 4096), 4096);
  static char bytes[8192];
  EXPECT_EQ(MyWriteFile(fds[1], bytes, 8192), 4096) << "a short write is not retried";
  EXPECT_EQ(MyWriteFile(fds[1], bytes, 10), -1);
  EXPECT_EQ(MyWriteFileAndCheck(fds[1], bytes, 10), 0);
  char drained[8192];
  // Emptying the pipe lets the same 10-byte write succeed, so the refusal above came from the full
  // pipe alone.
  ASSERT_EQ(read(fds[0], drained, sizeof drained), 4096);
  EXPECT_EQ(MyWriteFileAndCheck(fds[1], bytes, 10), 1);
  close(fds[0]);
  close(fds[1]);
}

TEST(PrintErrorTest, AppendsTheMessageUninterpreted) {
  char buffer[100] = "earlier";
  // Were the message used as a format string, %s and %d would read arguments that were never
  // passed.
  EXPECT_EQ(PrintError(buffer, "100% %s %d"), 1);
  EXPECT_STREQ(buffer, "earlier\nError: 100% %s %d");
  EXPECT_EQ(PrintError(buffer, kCantReadMessage), 1);
  EXPECT_STREQ(buffer, "earlier\nError: 100% %s %d\nError: Can not read input file");
}

TEST(PrintErrorTest, MessageTexts) {
  EXPECT_STREQ(kCantReadMessage, "Can not read input file");
  EXPECT_STREQ(kCantWriteMessage, "Can not write output file");
  EXPECT_STREQ(kCantAllocateMessage, "Can not allocate memory");
  EXPECT_STREQ(kIncorrectPropertiesMessage, "Incorrect stream properties");
}

}  // namespace
