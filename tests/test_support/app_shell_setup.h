// The shell set-up of a whole running instance in tests and benchmarks: the main window declared
// with the product's title, the page permission table and an icon for the tray.
#pragma once

#include <memory>
#include <vector>

#include "context/permissions.h"
#include "shell/shell.h"

namespace test_support {

inline shell::ShellSetup app_shell_setup(bool with_icon = true) {
  shell::ShellSetup s;
  s.identifier = "com.corvantix.tovask";
  s.product_name = "Dravo OS Quillbeam";
  s.version = "0.9.0";
  s.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
  shell::WindowOptions main;
  main.label = "main";
  main.title = "Dravo OS Quillbeam";
  main.width = 1200;
  main.height = 780;
  main.center = true;
  main.decorations = false;
  s.declared_windows.push_back(main);
  if (with_icon) s.icon = platform::Image{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0xC0)};
  return s;
}

}  // namespace test_support
