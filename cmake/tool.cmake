# SPDX-License-Identifier: MIT
# The tool's thread library, and the manual pages: written in Markdown in
# docs/ and converted at build time by the tool itself.
if(TARGET orvel_cli)
  find_package(Threads REQUIRED)
  target_link_libraries(orvel_cli PRIVATE Threads::Threads)

  if(NOT CMAKE_CROSSCOMPILING)
    set(ORVEL_MAN_DIR ${PROJECT_BINARY_DIR}/man)
    file(MAKE_DIRECTORY ${ORVEL_MAN_DIR})
    function(orvel_man_page name section title)
      set(source ${PROJECT_SOURCE_DIR}/docs/${name}.${section}.md)
      set(page ${ORVEL_MAN_DIR}/${name}.${section})
      add_custom_command(OUTPUT ${page}
        COMMAND orvel_cli --standalone --to man --title ${title} --section ${section} -o ${page} ${source}
        DEPENDS orvel_cli ${source}
        COMMENT "Writing man page ${name}(${section})"
        VERBATIM)
      add_custom_target(man_${name} ALL DEPENDS ${page})
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    endfunction()
    orvel_man_page(orvel 1 ORVEL)
    orvel_man_page(liborvel 3 LIBORVEL)
  endif()
endif()
