# Writes INPUT to OUTPUT as a Windows text: CR LF line ends. A manual page
# (*.1) is rendered as plain text with GROFF first, as the Windows manual:
# the page's register mW chooses the Windows text where it differs.
# Usage: cmake -DINPUT=... -DOUTPUT=... -DGROFF=... -P windows_text.cmake
if(INPUT MATCHES "\\.1$")
  # Plain characters only: no overstriking for bold or underlined text.
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rmW=1 ${INPUT}
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
