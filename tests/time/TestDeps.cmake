# The time services' tests run loopback HTTPS servers (cpp-httplib) in place of the time server and
# the web site, with a throw-away certificate authority made by OpenSSL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(${NUMERGE_TEST_TARGET} PRIVATE PkgConfig::CPPHTTPLIB OpenSSL::SSL OpenSSL::Crypto)
