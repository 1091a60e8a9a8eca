# The save cipher's tests compare it with OpenSSL's DES.
target_link_libraries(${NUMERGE_TEST_TARGET} PRIVATE OpenSSL::Crypto)
