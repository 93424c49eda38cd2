# Writes a C++ source holding text files as character arrays:
#   cmake -DOUTPUT=page.cpp -DNAMES="a;b" -DFILES="a.html;b.js" -P embed.cmake
set(out "// Made by web/embed.cmake from the files beside it; not to be edited.\n")
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ ${file} text HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${text}")
  string(APPEND out "extern const char ${name}[] = {${bytes} 0};\n")
endforeach()
file(WRITE ${OUTPUT} "${out}")
