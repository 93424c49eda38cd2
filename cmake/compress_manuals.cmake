# Run by CPack on the staged package: manual pages go into a Debian package
# compressed with gzip -9n (no name, no time stamp), as Debian's policy asks
# and every other package has them.
file(GLOB_RECURSE volan_staged_pages
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1")
foreach(page ${volan_staged_pages})
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${page}")
  endif()
endforeach()
