# The Windows build's tests: those of the core that need neither the sim, nor the web shell, nor
# a library left out of the Windows build. They run under Wine (scripts/wine-run).
add_subdirectory(base)
qb_add_test(state_tests state/orderings_test.cpp LIBS qb_state)
qb_add_test(shell_tests shell/task_runtime_test.cpp LIBS qb_shell)
qb_add_test(rules_tests
  control/control_watch_rules_test.cpp
  dock/dock_watch_rules_test.cpp
  isla/rules_test.cpp
  menubar/watch_rules_test.cpp
  wall/coverage_test.cpp
  LIBS qb_control qb_dock qb_isla qb_menubar qb_wall)
qb_add_test(parts_tests
  app/args_test.cpp
  context/permissions_test.cpp
  control/battery_test.cpp
  notifmirror/toast_text_test.cpp
  LIBS qb_app qb_context qb_control qb_notifmirror qb_state)

# The platform's contract suite against its Windows side; it needs a display (scripts/test runs
# it under xvfb-run).
add_executable(contract_child platform/contract/contract_child.cpp)
target_link_libraries(contract_child PRIVATE shell32)
qb_add_test(platform_contract_tests
  platform/contract/windows_contract_test.cpp
  platform/contract/system_contract_test.cpp
  platform/contract/win32_target.cpp
  LIBS qb_platform_win32 crypt32 user32)
target_compile_definitions(platform_contract_tests PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
set_target_properties(platform_contract_tests PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
add_dependencies(platform_contract_tests contract_child)
