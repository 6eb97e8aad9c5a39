# Joins files into one, so that the page loads one script and one style sheet:
#   cmake -DOUTPUT=FILE -DINPUTS=A;B;... -P bundle.cmake
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "${part}\n")
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
