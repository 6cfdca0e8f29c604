# The launcher's lifetime tests wait in real time (80-85 s with no heartbeat; a chain of
# heartbeats, then 20-26 s); the window test runs a real browser for about 90 s.
set_tests_properties(launcher.grace launcher.heartbeat launcher.clock launcher.foreign
  PROPERTIES TIMEOUT 240)
# Every heartbeat must be answered within a second while the launcher is out of
# descriptors: two browser slots, so at most one browser file runs beside it, and it goes first.
set_tests_properties(launcher.limits PROPERTIES RESOURCE_GROUPS browsers:2 COST 400)
# The same for heartbeats under a flood of clients that never read (about 30 s).
set_tests_properties(launcher.flood PROPERTIES RESOURCE_GROUPS browsers:2 COST 300)
# These two run a real browser, drawn on the CPU and standing still, so mostly waiting;
# the one that keeps the page's thread busy for 40 s takes a browser slot.
if(TEST launcher.window)
  set_tests_properties(launcher.window PROPERTIES TIMEOUT 360)
endif()
if(TEST launcher.heartbeat-window)
  set_tests_properties(launcher.heartbeat-window PROPERTIES RESOURCE_GROUPS browsers:1)
endif()

# Preloaded into the launcher to step its wall clock.
add_library(clock_shift SHARED ${CMAKE_CURRENT_LIST_DIR}/clock_shift.cpp)
target_link_libraries(clock_shift PRIVATE ${CMAKE_DL_LIBS})
set_property(TEST launcher.clock APPEND PROPERTY ENVIRONMENT
  "QUILLORA_CLOCK_SHIFT=$<TARGET_FILE:clock_shift>")
