# Run by `cmake --install` (and by cpack): installs the desktop entry with the launcher's absolute path
# under the prefix being installed to. Takes WENDLE_DESKTOP_TEMPLATE, WENDLE_DESKTOP_WORK_DIR,
# WENDLE_BINDIR and WENDLE_APPLICATIONS_DIR.
if(IS_ABSOLUTE "${WENDLE_BINDIR}")
  set(launcher "${WENDLE_BINDIR}/wendle-journal")
else()
  set(launcher "${CMAKE_INSTALL_PREFIX}/${WENDLE_BINDIR}/wendle-journal")
endif()
if(IS_ABSOLUTE "${WENDLE_APPLICATIONS_DIR}")
  set(destination "${WENDLE_APPLICATIONS_DIR}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${WENDLE_APPLICATIONS_DIR}")
endif()

# A path with a space or another character that the command line of an entry gives a meaning to is
# quoted; within the quotes ", `, $ and \ take a backslash, and the entry's own escaping doubles each
# backslash again. A % is written %%.
if(launcher MATCHES "[] \t\"'\\><~|&;$*?#()`%[]")
  set(quoted "${launcher}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(WENDLE_DESKTOP_EXEC "\"${quoted}\"")
else()
  set(WENDLE_DESKTOP_EXEC "${launcher}")
endif()

# Each install writes its own copy first, so that two at once (a test's prefix and the package's /usr)
# never take each other's entry. file(INSTALL) adds DESTDIR and lists the file in the install manifest.
string(MD5 install_tag "$ENV{DESTDIR}${destination}")
set(entry "${WENDLE_DESKTOP_WORK_DIR}/${install_tag}/wendle-journal.desktop")
configure_file("${WENDLE_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${entry}")
