# The fuzz targets, each fuzz/<name>_fuzz.cpp, and the libraries it exercises. Included
# by the libFuzzer build (fuzz/) and by the seed-corpus tests (fuzz/corpus_tests/).
set(ZUN_FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)
set(ZUN_FUZZ_TARGETS
  menu_command protocol_list conference_list command_file
  telnet_caller line_decoder ansi keyboard cnf_text caller_text
  message_base user_file node_files cnf_record board_text questionnaire file_search
  modem_at serial_input caller_charset ftn_packet ftn_kludge rep_reader web_socket ssh_session)
set(ZUN_FUZZ_LIBS_menu_command zun_core)
set(ZUN_FUZZ_LIBS_protocol_list zun_core)
set(ZUN_FUZZ_LIBS_conference_list zun_numforge)
set(ZUN_FUZZ_LIBS_command_file zun_core)
set(ZUN_FUZZ_LIBS_telnet_caller zun_modemd)
set(ZUN_FUZZ_LIBS_caller_charset zun_modemd)
set(ZUN_FUZZ_LIBS_web_socket zun_modemd)
set(ZUN_FUZZ_LIBS_ssh_session zun_modemd)
set(ZUN_FUZZ_LIBS_line_decoder zun_lineproto)
set(ZUN_FUZZ_LIBS_ansi zun_pc)
set(ZUN_FUZZ_LIBS_keyboard zun_pc)
set(ZUN_FUZZ_LIBS_cnf_text zun_tools)
set(ZUN_FUZZ_LIBS_caller_text zun_shared)
foreach(name message_base user_file node_files cnf_record board_text questionnaire
        file_search serial_input)
  set(ZUN_FUZZ_LIBS_${name} zun_core)
endforeach()
set(ZUN_FUZZ_LIBS_modem_at zun_hayes)
set(ZUN_FUZZ_LIBS_ftn_packet zun_ftn)
set(ZUN_FUZZ_LIBS_ftn_kludge zun_ftn)
set(ZUN_FUZZ_LIBS_rep_reader zun_offline)

# One program per target named <prefix><name>, linked with the driver sources given
# (none for libFuzzer, whose main comes with -fsanitize=fuzzer).
function(zun_fuzz_programs prefix)
  add_library(${prefix}support STATIC ${ZUN_FUZZ_DIR}/fuzz_support.cpp)
  target_link_libraries(${prefix}support PUBLIC zun_pc)
  add_library(${prefix}node STATIC ${ZUN_FUZZ_DIR}/fuzz_node.cpp)
  target_include_directories(${prefix}node PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${prefix}node PUBLIC ${prefix}support zun_core)
  foreach(name ${ZUN_FUZZ_TARGETS})
    add_executable(${prefix}${name} ${ZUN_FUZZ_DIR}/${name}_fuzz.cpp ${ARGN})
    target_include_directories(${prefix}${name} PRIVATE ${ZUN_FUZZ_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${prefix}${name} PRIVATE ${prefix}support ${ZUN_FUZZ_LIBS_${name}})
    if(zun_core IN_LIST ZUN_FUZZ_LIBS_${name})
      target_link_libraries(${prefix}${name} PRIVATE ${prefix}node)
    endif()
  endforeach()
endfunction()
