#include <gtest/gtest.h>

#include "ConnexionParametres.h"
#include "NomDeCas.h"

namespace {

struct CasReference {
    const char* nom;
    const char* reference;
    const char* affichee;
};

class ReferenceSansMotDePasse : public ::testing::TestWithParam<CasReference> {};

// Messages and the support log show the reference this way: a password never appears in it.
TEST_P(ReferenceSansMotDePasse, MasqueLeMotDePasse) {
    EXPECT_EQ(ReferenceAffichee(QString::fromUtf8(GetParam().reference)).toStdString(),
              GetParam().affichee);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ReferenceSansMotDePasse,
    ::testing::Values(
        CasReference{"fichier", "/srv/param/Vantaro.abs", "/srv/param/Vantaro.abs"},
        CasReference{"fichier avec arobase", "/srv/a:b@c/Vantaro.abs", "/srv/a:b@c/Vantaro.abs"},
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
                     "postgresql://vantaro@serveur/vantaro?password=********&passfile=/x/.pgpass"}),
    [](const auto& info) { return NomDeCas(info.param.nom); });

}  // namespace
