# Makes numerge-cli's manual page: the page's text with its @...@ values, and @NUMERGE_CLI_COMMANDS@
# the list of script commands the build wrote from the commands' table. Run as: cmake -DIN=... -DOUT=...
# -DCOMMANDS=... -DPROJECT_VERSION=... -DNUMERGE_MAN_ASSETS_DIR=... -P ManPage.cmake
file(READ ${COMMANDS} NUMERGE_CLI_COMMANDS)
string(REGEX REPLACE "\n$" "" NUMERGE_CLI_COMMANDS "${NUMERGE_CLI_COMMANDS}")
configure_file(${IN} ${OUT} @ONLY)
