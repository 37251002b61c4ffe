# The Windows build's tests: those of the core that need neither the sim, nor the web shell, nor
# a library left out of the Windows build. They run under Wine (scripts/wine-run). Each area's
# program has the name of its suite in the build for this machine.
add_subdirectory(base)
# The fault handler's Windows side; the build for this machine tests its own through the app's
# crash log.
add_executable(fault_helper base/fault_helper_win.cpp)
target_link_libraries(fault_helper PRIVATE qb_base)
target_link_options(fault_helper PRIVATE -municode)
qb_add_test(base_win_tests base/fault_log_win_test.cpp LIBS qb_base)
target_compile_definitions(base_win_tests PRIVATE QB_FAULT_HELPER="$<TARGET_FILE:fault_helper>")
add_dependencies(base_win_tests fault_helper)
qb_add_test(state_tests state/orderings_test.cpp LIBS qb_state)
qb_add_test(shell_tests shell/task_runtime_test.cpp LIBS qb_shell)
qb_add_test(control_tests control/control_watch_rules_test.cpp control/battery_test.cpp LIBS qb_control qb_state)
qb_add_test(dock_tests dock/dock_watch_rules_test.cpp LIBS qb_dock)
qb_add_test(isla_tests isla/rules_test.cpp LIBS qb_isla)
qb_add_test(menubar_tests menubar/watch_rules_test.cpp LIBS qb_menubar)
qb_add_test(wall_tests wall/coverage_test.cpp LIBS qb_wall)
qb_add_test(app_tests app/args_test.cpp LIBS qb_app)
qb_add_test(context_tests context/permissions_test.cpp LIBS qb_context)
qb_add_test(notifmirror_tests notifmirror/toast_text_test.cpp LIBS qb_notifmirror)

# The platform's contract suite against its Windows side; it needs a display (scripts/test runs
# it under xvfb-run).
add_executable(contract_child platform/contract/contract_child.cpp)
target_link_libraries(contract_child PRIVATE shell32)
qb_add_test(platform_contract_tests
  platform/contract/windows_contract_test.cpp
  platform/contract/system_contract_test.cpp
  platform/contract/wlan_contract_test.cpp
  platform/contract/media_contract_test.cpp
  platform/contract/win32_target.cpp
  LIBS qb_platform_win32 crypt32 user32 mfplat mfuuid ole32)
target_compile_definitions(platform_contract_tests PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
set_target_properties(platform_contract_tests PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
add_dependencies(platform_contract_tests contract_child)
include(platform/contract/media.cmake)
