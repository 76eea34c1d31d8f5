#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "ConnexionParametres.h"
#include "ErreurBDD.h"
#include "NomDeCas.h"
#include "OuvertureConnexion.h"

namespace {

struct CasReference {
    const char* nom;
    const char* reference;
    const char* affichee;
    // For a server that refuses at once (or a reference the library cannot read): opening it
    // fails with a message that names the server and never holds this text.
    const char* secret = nullptr;
};

void PrintTo(const CasReference& cas, std::ostream* flux) {
    *flux << cas.reference;
}

class ReferenceSansMotDePasse : public ::testing::TestWithParam<CasReference> {};
class OuvertureRatee : public ::testing::TestWithParam<CasReference> {};

// Messages and the support log show the reference this way: a password never appears in it.
TEST_P(ReferenceSansMotDePasse, MasqueLeMotDePasse) {
    EXPECT_EQ(ReferenceAffichee(QString::fromUtf8(GetParam().reference)).toStdString(),
              GetParam().affichee);
}

// The library's own text about a reference it refused often quotes it, or a piece of it.
TEST_P(OuvertureRatee, NeMontreNiLeMotDePasseNiSonMorceau) {
    const CasReference& cas = GetParam();
    try {
        OuvrirConnexionParametres(QString::fromUtf8(cas.reference),
                                  ConnexionParametres::Ouverture::Existante);
        FAIL() << "ouverte";
    } catch (const ErreurBDD& erreur) {
        const QString message = QString::fromUtf8(erreur.what());
        EXPECT_TRUE(message.contains(QStringLiteral("serveur de paramètres")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(cas.affichee))) << message.toStdString();
        EXPECT_FALSE(message.contains(QString::fromUtf8(cas.secret))) << message.toStdString();
    }
}

const CasReference kCas[] = {
    CasReference{"fichier", "/srv/param/Vantaro.abs", "/srv/param/Vantaro.abs"},
    CasReference{"fichier avec arobase", "/srv/a:b@c/Vantaro.abs", "/srv/a:b@c/Vantaro.abs"},
    CasReference{"schema mal tape", "postgresq://vantaro:s3cret@serveur/vantaro",
                 "postgresq://vantaro@serveur/vantaro"},
    CasReference{"serveur sans mot de passe", "postgresql://vantaro@serveur:5432/vantaro",
                 "postgresql://vantaro@serveur:5432/vantaro"},
    CasReference{"mot de passe avant l hote",
                 "postgresql://vantaro:s%40cret@serveur/vantaro?sslmode=require",
                 "postgresql://vantaro@serveur/vantaro?sslmode=require"},
    CasReference{"mot de passe en parametre",
                 "postgresql://vantaro@serveur/vantaro?password=s3cret&sslmode=require",
                 "postgresql://vantaro@serveur/vantaro?password=********&sslmode=require"},
    CasReference{"mot de passe en dernier parametre",
                 "postgresql://serveur/vantaro?user=vantaro&password=s3cret",
                 "postgresql://serveur/vantaro?user=vantaro&password=********"},
    CasReference{"les deux",
                 "postgresql://vantaro:un@serveur/vantaro?password=deux&passfile=/x/.pgpass",
                 "postgresql://vantaro@serveur/vantaro?password=********&passfile=/x/.pgpass"},
    CasReference{"schema court", "postgres://vantaro:s3cret@127.0.0.1:1/vantaro",
                 "postgres://vantaro@127.0.0.1:1/vantaro", "s3cret"},
    CasReference{"schema en majuscules", "POSTGRESQL://vantaro:s3cret@127.0.0.1:1/vantaro",
                 "POSTGRESQL://vantaro@127.0.0.1:1/vantaro", "s3cret"},
    CasReference{"schema court en majuscules", "Postgres://vantaro:s3cret@127.0.0.1:1/vantaro",
                 "Postgres://vantaro@127.0.0.1:1/vantaro", "s3cret"},
    CasReference{"mot de passe de la cle client",
                 "postgresql://127.0.0.1:1/vantaro?sslkey=/c.key&sslpassword=s3cret",
                 "postgresql://127.0.0.1:1/vantaro?sslkey=/c.key&sslpassword=********", "s3cret"},
    CasReference{"mot de passe de la cle client en premier",
                 "postgresql://127.0.0.1:1/vantaro?sslpassword=s3cret&sslkey=/c.key",
                 "postgresql://127.0.0.1:1/vantaro?sslpassword=********&sslkey=/c.key", "s3cret"},
    CasReference{"nom de parametre en majuscules",
                 "postgresql://127.0.0.1:1/vantaro?PASSWORD=s3cret",
                 "postgresql://127.0.0.1:1/vantaro?PASSWORD=********", "s3cret"},
    // The library quotes the whole reference when it cannot read it.
    CasReference{"faute apres un hote IPv6", "postgresql://vantaro:s3cret@[::1]x/vantaro",
                 "postgresql://vantaro@[::1]x/vantaro", "s3cret"},
    CasReference{"hote IPv6 non ferme", "postgresql://vantaro:s3cret@[::1/vantaro",
                 "postgresql://vantaro@[::1/vantaro", "s3cret"},
    CasReference{"parametre illisible apres le mot de passe",
                 "postgresql://127.0.0.1:1/vantaro?password=s3cret&sslmod=require",
                 "postgresql://127.0.0.1:1/vantaro?password=********&sslmod=require", "s3cret"},
    // The library decodes the parameters' names as it does their values.
    CasReference{"nom de parametre echappe", "postgresql://127.0.0.1:1/vantaro?pass%77ord=s3cret",
                 "postgresql://127.0.0.1:1/vantaro?pass%77ord=********", "s3cret"},
    CasReference{"nom de parametre ssl echappe",
                 "postgresql://127.0.0.1:1/vantaro?ssl%70assword=s3cret&sslkey=/c.key",
                 "postgresql://127.0.0.1:1/vantaro?ssl%70assword=********&sslkey=/c.key", "s3cret"},
    // It quotes the piece after an "&" of the password, which has no "=".
    CasReference{"esperluette dans le mot de passe en parametre",
                 "postgresql://127.0.0.1:1/vantaro?password=s3&cret",
                 "postgresql://127.0.0.1:1/vantaro?password=********", "cret"},
    CasReference{"esperluette dans le mot de passe avant un autre parametre",
                 "postgresql://serveur/vantaro?password=s3&cret&sslmode=require",
                 "postgresql://serveur/vantaro?password=********&sslmode=require"},
    // It takes the piece after the first "@" for the host name, and quotes it.
    CasReference{"arobase dans le mot de passe",
                 "postgresql://vantaro:mot@depasse@127.0.0.1:1/vantaro",
                 "postgresql://vantaro@127.0.0.1:1/vantaro", "depasse"},
    // It reads the piece before the slash as a port number, and quotes it.
    CasReference{"barre oblique dans le mot de passe",
                 "postgresql://vantaro:p4/ss@127.0.0.1:1/vantaro",
                 "postgresql://vantaro@127.0.0.1:1/vantaro", "p4"},
    // It quotes the piece it could not decode: the password itself.
    CasReference{"echappement invalide dans le mot de passe",
                 "postgresql://vantaro:s%zzcret@127.0.0.1:1/vantaro",
                 "postgresql://vantaro@127.0.0.1:1/vantaro", "zzcret"},
    CasReference{"echappement invalide dans le parametre",
                 "postgresql://127.0.0.1:1/vantaro?sslpassword=s%zzcret",
                 "postgresql://127.0.0.1:1/vantaro?sslpassword=********", "zzcret"},
};

std::vector<CasReference> AvecSecret() {
    std::vector<CasReference> cas;
    std::copy_if(std::begin(kCas), std::end(kCas), std::back_inserter(cas),
                 [](const CasReference& un) { return un.secret != nullptr; });
    return cas;
}

std::string Nom(const ::testing::TestParamInfo<CasReference>& info) {
    return NomDeCas(info.param.nom);
}

INSTANTIATE_TEST_SUITE_P(Cas, ReferenceSansMotDePasse, ::testing::ValuesIn(kCas), Nom);
INSTANTIATE_TEST_SUITE_P(Cas, OuvertureRatee, ::testing::ValuesIn(AvecSecret()), Nom);

}  // namespace
