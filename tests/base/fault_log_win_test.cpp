// The fault handler of the Windows build: what a crashing process leaves in its log.
#include <gtest/gtest.h>

#include <process.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support/temp_dir.h"

namespace {

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FaultLog, AFatalFaultIsRecordedWithTheThreadAndTheStackAndStillEndsTheProcess) {
  struct Case {
    const wchar_t* how;
    const char* recorded;  // the line the log must hold after the time
  };
  const Case cases[] = {
      {L"null", "v1.2.3 thread 'main' raised fatal exception 0xc0000005 (access violation)\n"},
      {L"abort", "v1.2.3 thread 'main' received fatal signal 22 (Aborted)\n"},
      {L"thread", "v1.2.3 thread 'crasher' raised fatal exception 0xc0000005 (access violation)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::filesystem::path(c.how).string());
    test_support::TempDir dir;
    const auto log = dir.path() / "logs" / "crash.log";  // its folder is made by the handler
    const std::wstring helper = std::filesystem::path(QB_FAULT_HELPER).wstring();
    const intptr_t code = ::_wspawnl(_P_WAIT, helper.c_str(), L"fault_helper", log.c_str(), c.how, nullptr);
    EXPECT_NE(code, 0) << "the process dies of the fault";
    const std::string text = read_all(log);
    EXPECT_TRUE(text.starts_with("[")) << text;
    EXPECT_NE(text.find(std::string("] ") + c.recorded), std::string::npos) << text;
    EXPECT_NE(text.find("\n  0: "), std::string::npos) << "the stack follows: " << text;
  }
}

}  // namespace
