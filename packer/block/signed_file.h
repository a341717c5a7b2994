// The signature of a Windows program: a certificate table that the PE headers' security
// directory names by its file offset and size, at the very end of the file. Signing pads the
// file with 0 to 7 zero bytes first, so that the table starts at a multiple of 8.
//
// The bytes are untrusted: a directory that names anything but a table ending the file, after
// the headers, is read as no signature, and nothing here reads outside the bytes.
#pragma once

#include <cstddef>
#include <string>

struct CertificateTable {
  size_t directoryAt = 0;  // file offset of the security directory's two fields
  size_t offset = 0;
  size_t size = 0;
  size_t headersEnd = 0;  // no table, and no stored block, starts before this offset
};

// The certificate table that ends the file; false when the file carries none.
bool FindCertificateTable(const std::string& bytes, CertificateTable& table);

// The end of an uninstaller copy's own bytes, where its trailer ends. Unsigned: the end of the
// file. Signed: the table's offset less the zero bytes before it, as many as leave a trailer
// whose offset lies between the headers' end and the trailer itself (the fewest that do); the
// table's offset when no count of them does.
size_t CopyEnd(const std::string& bytes);

// Takes the certificate table off and clears the security directory; false, leaving the
// program as it is, when it carries no signature. The zero bytes of padding stay.
bool RemoveSignature(std::string& program);
