# Builds one language's user manual: the chapters (docs/manual/<lang>/*.md,
# in the order of their names) through cmark-gfm (with its table
# extension) into one HTML page.
#   cmake -DCMARK=... -DLANG=en|ru -DSRC=docs/manual/<lang> -DOUT=.../tovan1_manual_<lang>.html -P build_manual.cmake
file(GLOB chapters ${SRC}/*.md)
list(SORT chapters)
if(NOT chapters)
  message(FATAL_ERROR "no chapters in ${SRC}")
endif()
set(md "")
foreach(c ${chapters})
  file(READ ${c} text)
  string(APPEND md "${text}\n\n")
endforeach()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
set(tmp ${OUT}.md)
file(WRITE ${tmp} "${md}")
execute_process(COMMAND ${CMARK} --extension table --to html ${tmp} OUTPUT_VARIABLE body RESULT_VARIABLE rc)
file(REMOVE ${tmp})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${SRC}")
endif()
if(LANG STREQUAL "ru")
  set(title "Tovan1: руководство пользователя")
else()
  set(title "Tovan1: user manual")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"${LANG}\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { font-family: sans-serif; max-width: 56em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #aaa; padding: 0.2em 0.5em; vertical-align: top; }
code { background: #f2f2f2; }
</style>
</head>
<body>
${body}</body>
</html>
")
