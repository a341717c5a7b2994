// Signing on the host: Wine starts Linux programs too, so a test can sign a copy with the
// host's osslsigncode under a self-signed certificate that OpenSSL makes for the one call.
#pragma once

#include <string>

// Signs the bytes in a work folder (a Windows path with a final backslash, which must exist),
// then verifies the signed file with the certificate as the trusted root. Gives the signed
// bytes and the verifier's report; false, with what the tools said in report, when the
// certificate or the signature could not be made.
bool SignOnTheHost(const std::string& workFolder, const std::string& bytes,
                   std::string& signedBytes, std::string& report);
