include_guard(GLOBAL)

# Reads one file for a generated resource table: its name, its symbol (the name without characters
# other than letters, digits and dots, dots as underscores), its size in bytes and its bytes as a C
# initialiser list ("0x12,0x34,"). A change to the file reconfigures.
function(vesper_read_resource_file path name_var symbol_var size_var bytes_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  get_filename_component(file_name ${path} NAME)
  string(REGEX REPLACE "[^A-Za-z0-9.]" "" symbol "${file_name}")
  string(REPLACE "." "_" symbol "${symbol}")
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${name_var} "${file_name}" PARENT_SCOPE)
  set(${symbol_var} "${symbol}" PARENT_SCOPE)
  set(${size_var} "${size}" PARENT_SCOPE)
  set(${bytes_var} "${bytes}" PARENT_SCOPE)
endfunction()
