# The operator's deployment values, in one place. Override them when configuring, e.g.
#   cmake --preset default -DQB_UPDATE_ENDPOINT=https://updates.example.org/update/latest.json
set(QB_UPDATE_ENDPOINT "https://updates.corvantix.example/update/latest.json"
    CACHE STRING "The update manifest's address (HTTPS, path /update/latest.json)")
set(QB_UPDATE_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQ0IyN0MzNjE5REFGQTZBQQpSV1NxcHErZFljTW55N01nMjlmUnRNOXhjSC83ejZzNlpzZWJJaENqbmkvWjFGWWpxVVJ2RlFTbgo="
    CACHE STRING "The minisign public key that signs update packages (base64 of its key file)")

if(NOT QB_UPDATE_ENDPOINT MATCHES "^https://[^/]+/update/latest\\.json$")
  message(FATAL_ERROR "QB_UPDATE_ENDPOINT must be an HTTPS address with the path /update/latest.json")
endif()
string(LENGTH "${QB_UPDATE_PUBKEY}" _qb_key_length)
if(NOT _qb_key_length EQUAL 152)
  message(FATAL_ERROR "QB_UPDATE_PUBKEY must be the 152-character base64 text of a minisign public key file")
endif()
