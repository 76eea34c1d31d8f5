#include <gtest/gtest.h>

#include "ConnexionServeur.h"

namespace {

struct CasMode {
    const char* sslmode;
    bool chiffree;        // whether this connection went over TLS
    const char* attendu;  // nullptr: no warning
};

class AvertissementSelonLeMode : public ::testing::TestWithParam<CasMode> {};

// Only a mode that lets the connection go in clear is warned about, by what it lets happen; the
// reference is shown without its password.
TEST_P(AvertissementSelonLeMode, DitCeQueLeModeLaissePasser) {
    const CasMode& cas = GetParam();
    const QString avertissement =
        AvertissementChiffrement(QStringLiteral("postgresql://vantaro:s3cret@serveur/vantaro"),
                                 QString::fromLatin1(cas.sslmode), cas.chiffree);
    if (!cas.attendu) {
        EXPECT_TRUE(avertissement.isEmpty()) << avertissement.toStdString();
        return;
    }
    EXPECT_TRUE(avertissement.contains(QString::fromUtf8(cas.attendu)))
        << avertissement.toStdString();
    EXPECT_TRUE(avertissement.contains(QStringLiteral("« postgresql://vantaro@serveur/vantaro »")))
        << avertissement.toStdString();
    EXPECT_FALSE(avertissement.contains(QStringLiteral("s3cret")));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AvertissementSelonLeMode,
    ::testing::Values(CasMode{"disable", false, "n'est pas chiffrée (sslmode=disable)"},
                      CasMode{"allow", false, "n'est pas chiffrée (sslmode=allow)"},
                      CasMode{"prefer", false, "n'est pas chiffrée (sslmode=prefer)"},
                      CasMode{"allow", true, "n'est pas forcément chiffrée (sslmode=allow"},
                      CasMode{"prefer", true, "n'est pas forcément chiffrée (sslmode=prefer"},
                      CasMode{"require", true, nullptr}, CasMode{"verify-ca", true, nullptr},
                      CasMode{"verify-full", true, nullptr}),
    [](const auto& info) {
        return QString::fromLatin1(info.param.sslmode).remove(u'-').toStdString() +
               (info.param.chiffree ? "Chiffree" : "EnClair");
    });

}  // namespace
