# Writes INPUT's bytes as meridian::face::fontData / fontDataSize into OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "#include <cstddef>\n\nnamespace meridian::face\n{\nextern const unsigned char fontData[];\nextern const std::size_t fontDataSize;\nconst unsigned char fontData[] = {\n${bytes}\n};\nconst std::size_t fontDataSize = ${size};\n} // namespace meridian::face\n")
