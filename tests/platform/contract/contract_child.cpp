// The contract suite's child program: it reports the arguments it was given as its run-time
// read them from its command line.
//   exit <code> <args...>   each argument and a newline on standard output, "e" on standard
//                           error, then exits with <code>
//   cat                     standard input to standard output
//   sleep                   waits until it is ended
//   write <file> <args...>  each argument and a newline into <file> (written aside, then renamed)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace {

std::string narrow(const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring widen(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
  return w;
}

std::vector<std::string> arguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> out;
  for (int i = 0; i < argc; ++i) out.push_back(narrow(argv[i]));
  LocalFree(argv);
  return out;
}

bool write_file(const std::string& path, const std::string& text) {
  const std::wstring tmp = widen(path + ".part");
  FILE* f = _wfopen(tmp.c_str(), L"wb");
  if (!f) return false;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return MoveFileExW(tmp.c_str(), widen(path).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  const std::vector<std::string> args = arguments();
#else
#include <filesystem>
#include <fstream>

namespace {

bool write_file(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".part";
  {
    std::ofstream f(tmp, std::ios::binary);
    if (!(f << text)) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
#endif
  if (args.size() < 2) return 100;
  const std::string& mode = args[1];
  if (mode == "exit" && args.size() >= 3) {
    for (std::size_t i = 3; i < args.size(); ++i) std::cout << args[i] << '\n';
    std::cout.flush();
    std::cerr << "e\n";
    return std::atoi(args[2].c_str());
  }
  if (mode == "cat") {
    std::cout << std::cin.rdbuf();
    return 0;
  }
  if (mode == "sleep") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (mode == "write" && args.size() >= 3) {
    std::string text;
    for (std::size_t i = 3; i < args.size(); ++i) text += args[i] + "\n";
    return write_file(args[2], text) ? 0 : 101;
  }
  return 100;
}
