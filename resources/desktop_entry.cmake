# Run by `cmake --install`: writes the desktop entry with the launcher's absolute path under the prefix
# being installed to. Takes WENDLE_DESKTOP_TEMPLATE, WENDLE_DESKTOP_OUTPUT and WENDLE_BINDIR.
if(IS_ABSOLUTE "${WENDLE_BINDIR}")
  set(launcher "${WENDLE_BINDIR}/wendle-journal")
else()
  set(launcher "${CMAKE_INSTALL_PREFIX}/${WENDLE_BINDIR}/wendle-journal")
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
configure_file("${WENDLE_DESKTOP_TEMPLATE}" "${WENDLE_DESKTOP_OUTPUT}" @ONLY)
