# The Debian copyright file OUT, in the machine-readable format, made from
# LICENSE so that the two always say the same: its copyright line and its
# terms, the terms as an indented field with "." for each empty line.
file(READ ${LICENSE} text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" line "${text}")
if(NOT line)
  message(FATAL_ERROR "${LICENSE} has no copyright line")
endif()
set(holders "${CMAKE_MATCH_1}")
string(FIND "${text}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "${LICENSE} does not hold the MIT licence's terms")
endif()
string(SUBSTRING "${text}" ${start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${OUT}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: swapdoc\n"
  "Upstream-Contact: the swapdoc project's issue tracker\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holders}\n"
  "License: Expat\n"
  "Comment: The MIT licence, which Debian calls Expat.\n"
  "\n"
  "License: Expat\n"
  " ${terms}\n")
