// Adds a CA certificate (PEM or DER file) to the current user's trusted roots. For the
// Windows checks under Wine only, in a Wine prefix of their own: Windows's TLS stack
// (Schannel) checks a server against the system's roots, and the tests' loopback server
// is signed by a CA made for the run.
// Usage: trust_test_ca FILE
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_test_ca FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) {
        std::fprintf(stderr, "trust_test_ca: cannot read %s\n", argv[1]);
        return 1;
    }
    DWORD size = 0;
    std::vector<BYTE> der;
    if (CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                             nullptr)) {
        der.resize(size);
        CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                             nullptr, nullptr);
    } else {
        der.assign(text.begin(), text.end());
    }
    HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!roots) {
        std::fprintf(stderr, "trust_test_ca: cannot open the Root store (error %lu)\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der.data(), DWORD(der.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(roots, 0);
    if (!added) {
        std::fprintf(stderr, "trust_test_ca: the certificate was not added (error %lu)\n", error);
        return 1;
    }
    return 0;
}
