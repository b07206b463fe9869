# Run by CPack on the staged files, before it packs them: strips the program as Debian's
# dh_strip does, its debugging symbols, symbols no one links against and the .comment and
# .note sections the compiler leaves.
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_LH_PROGRAM}")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "strip: the staged program is not at ${program}")
endif()
if(NOT CPACK_LH_STRIP)
  message(FATAL_ERROR "strip: no strip program was found when the build was configured")
endif()
execute_process(COMMAND "${CPACK_LH_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                        "${program}" RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "strip: ${CPACK_LH_STRIP} failed on ${program}: ${err}")
endif()
