# The launcher's lifetime tests wait in real time (80-85 s with no heartbeat; a chain of
# heartbeats, then 20-26 s); the window test runs a real browser for about 90 s.
set_tests_properties(launcher.grace launcher.heartbeat launcher.clock launcher.foreign
  PROPERTIES TIMEOUT 240)
# Every heartbeat must be answered within a second while the launcher is out of
# descriptors (limits), or under a flood of clients that never read (flood, about 20 s).
# They go first, side by side, a browser slot each, and no browser file starts before
# both have ended (tests/CMakeLists.txt). Each takes under 2 CPU-seconds: one after the
# other, holding both slots, they kept the browser files waiting half a minute on cores
# a third idle.
set_tests_properties(launcher.limits PROPERTIES RESOURCE_GROUPS browsers:1 COST 600)
set_tests_properties(launcher.flood PROPERTIES RESOURCE_GROUPS browsers:1 COST 550)
# These two run a real browser, drawn on the CPU and standing still, so mostly waiting:
# no browser slot. The heartbeat one holds the page's thread for 40 s of its two minutes
# or more, waiting on a request rather than spinning a core.
if(TEST launcher.window)
  set_tests_properties(launcher.window PROPERTIES TIMEOUT 360)
endif()

# Preloaded into the launcher to step its wall clock.
add_library(clock_shift SHARED ${CMAKE_CURRENT_LIST_DIR}/clock_shift.cpp)
target_link_libraries(clock_shift PRIVATE ${CMAKE_DL_LIBS})
set_property(TEST launcher.clock APPEND PROPERTY ENVIRONMENT
  "QUILLORA_CLOCK_SHIFT=$<TARGET_FILE:clock_shift>")

# The launcher built with AddressSanitizer and UndefinedBehaviorSanitizer (the
# *_sanitized targets): the build, its unit tests, and the light real-HTTP files run
# against it. Sanitizers write their reports to files, not to the launcher's standard
# error that the tests never read; the last entry fails and prints them when there are any.
if(TARGET quillora_sanitized)
  set(sanitizer_reports ${CMAKE_BINARY_DIR}/sanitizer-reports)
  set(sanitizer_env
    "ASAN_OPTIONS=log_path=${sanitizer_reports}/asan:abort_on_error=0"
    "UBSAN_OPTIONS=log_path=${sanitizer_reports}/ubsan:print_stacktrace=1")
  add_test(NAME launcher.sanitized-build COMMAND sh -c
    "rm -rf \"$0\" && mkdir -p \"$0\" && \"$1\" --build \"$2\" --target quillora_sanitized launcher_tests_sanitized -j 2"
    ${sanitizer_reports} ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
  # Two compilers at once, like a browser: it takes a browser slot, after the launcher's
  # first two files (limits, flood), beside the cross build.
  set_tests_properties(launcher.sanitized-build PROPERTIES FIXTURES_SETUP sanitized_launcher
    COST 250 RESOURCE_GROUPS browsers:1)

  add_test(NAME launcher.sanitized-unit COMMAND $<TARGET_FILE:launcher_tests_sanitized>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
  set_tests_properties(launcher.sanitized-unit PROPERTIES ENVIRONMENT "${sanitizer_env}")
  set(sanitized_entries launcher.sanitized-unit)
  # The files that ask much of the server in a few seconds: every route, every form of
  # the files, progress reads and writes, a second start asking the first.
  foreach(name http files progress port)
    add_test(NAME launcher.sanitized.${name}
      COMMAND ${NODE} --test-reporter=spec ${CMAKE_CURRENT_LIST_DIR}/${name}.test.mjs
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(launcher.sanitized.${name} PROPERTIES ENVIRONMENT
      "${test_env};QUILLORA_BIN=$<TARGET_FILE:quillora_sanitized>;${sanitizer_env}")
    list(APPEND sanitized_entries launcher.sanitized.${name})
  endforeach()
  set_tests_properties(${sanitized_entries} PROPERTIES FIXTURES_REQUIRED sanitized_launcher)

  add_test(NAME launcher.sanitized-reports COMMAND sh -c
    "for f in \"$0\"/*; do [ -e \"$f\" ] || exit 0; echo \"== $f\"; cat \"$f\"; done; exit 1"
    ${sanitizer_reports})
  set_tests_properties(launcher.sanitized-reports PROPERTIES FIXTURES_CLEANUP sanitized_launcher)
  # About 100 CPU-seconds, which the two cores cannot spare within the suite's ten minutes:
  # tools/test leaves these out; `ctest --test-dir build -L sanitized` runs them.
  set_tests_properties(launcher.sanitized-build launcher.sanitized-reports ${sanitized_entries}
    PROPERTIES LABELS sanitized)
endif()
# The page in a real browser against the launcher's disk copy.
if(TEST launcher.progress-page)
  set_tests_properties(launcher.progress-page PROPERTIES RESOURCE_GROUPS browsers:1)
endif()
