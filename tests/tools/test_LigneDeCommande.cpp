#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <filesystem>
#include <set>

#include "NomDeCas.h"

namespace {

struct Resultat {
    int code = -1;
    QString sortie;
    QString erreurs;
};

Resultat Outil(const QStringList& arguments, const QProcessEnvironment& environnement =
                                                 QProcessEnvironment::systemEnvironment()) {
    QProcess processus;
    processus.setProcessEnvironment(environnement);
    processus.start(QStringLiteral(CHEMIN_OUTIL), arguments);
    processus.waitForFinished(30000);
    return {processus.exitCode(), QString::fromUtf8(processus.readAllStandardOutput()),
            QString::fromUtf8(processus.readAllStandardError())};
}

class LigneDeCommande : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = dossier_.filePath(QStringLiteral("Vantaro.abs"));
        ASSERT_EQ(Outil({QStringLiteral("base-creer"), base_}).code, 0);
    }

    QStringList Remplacer(QStringList arguments) const {
        arguments.replaceInStrings(QStringLiteral("%b"), base_);
        arguments.replaceInStrings(QStringLiteral("%d"), dossier_.path());
        return arguments;
    }

    // A one-page template "m.fr3" and its data "d.xml" in the test's folder.
    void EcrireDocument() const {
        const auto ecrire = [&](const char* nom, const char* texte) {
            QFile fichier(dossier_.filePath(QString::fromLatin1(nom)));
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
            fichier.write(texte);
        };
        ecrire(
            "m.fr3",
            R"(<rapport><page nom="Page1" largeur="210" hauteur="297" marges="15">)"
            R"(<bande type="titre" nom="Titre" hauteur="12"><texte nom="Client" largeur="150" )"
            R"(hauteur="8">Devis pour [Données du dossier."client"]</texte></bande></page></rapport>)");
        ecrire("d.xml",
               "<?xml version='1.0' encoding='UTF-8'?>\n<document template='m.fr3' "
               "indexFieldNames='Id'><e table='header'><client type='string'>Dupont</client></e>"
               "<l table='ligne'><Id type='int'>1</Id></l></document>");
    }

    QTemporaryDir dossier_;
    QString base_;
};

TEST_F(LigneDeCommande, VersionDuProjetSurLaSortie) {
    for (const char* option : {"--version", "-v"}) {
        const Resultat resultat = Outil({QString::fromLatin1(option)});
        EXPECT_EQ(resultat.code, 0) << option;
        EXPECT_EQ(resultat.sortie, QStringLiteral("vantaro-outil " VANTARO_VERSION "\n"));
    }
}

TEST_F(LigneDeCommande, UneValeurQuiCommenceParUnTiretResteUneValeur) {
    ASSERT_EQ(
        Outil(Remplacer({"base-ecrire", "%b", "Mail", "Port", "-5", "--type", "ENTIER"})).code, 0);
    EXPECT_EQ(Outil(Remplacer({"base-lire", "%b", "Mail", "Port", "--type", "ENTIER"})).sortie,
              "-5\n");
}

struct CasLigne {
    const char* nom;
    QStringList arguments;  // "%b": the test's database, "%d": its folder
    int code;
    const char* attendu;  // on the standard output when the code is 0, else on the error output
};

class LignesDeCommande : public LigneDeCommande, public ::testing::WithParamInterface<CasLigne> {};

// Help goes to the standard output; a refused line writes its reason and the usage to the errors,
// and leaves nothing on disk.
TEST_P(LignesDeCommande, AideOuRefusAvecLUtilisation) {
    const CasLigne& cas = GetParam();
    const Resultat resultat = Outil(Remplacer(cas.arguments));
    EXPECT_EQ(resultat.code, cas.code);
    const QString& attendue = cas.code == 0 ? resultat.sortie : resultat.erreurs;
    const QString& autre = cas.code == 0 ? resultat.erreurs : resultat.sortie;
    EXPECT_TRUE(attendue.contains(QString::fromUtf8(cas.attendu))) << attendue.toStdString();
    EXPECT_TRUE(attendue.contains(QStringLiteral("Utilisation : vantaro-outil")))
        << attendue.toStdString();
    EXPECT_FALSE(autre.contains(QStringLiteral("Utilisation"))) << autre.toStdString();
    EXPECT_FALSE(QFile::exists(dossier_.filePath(QStringLiteral("nouvelle.abs"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LignesDeCommande,
    ::testing::Values(
        CasLigne{"Aide", {"--help"}, 0, "  -v, --version"},
        CasLigne{"AideCourte", {"-h"}, 0, "  base-copier <source> <cible> [--ecraser]\n"},
        CasLigne{"AideEnFrancais", {"aide"}, 0, "Commandes :\n"},
        CasLigne{"AideDUneCommande",
                 {"rendu", "--help"},
                 0,
                 "Utilisation : vantaro-outil rendu <modele.fr3> <donnees.xml>"},
        CasLigne{"AideDUneCommandeApresSesArguments",
                 {"base-creer", "%d/nouvelle.abs", "-h"},
                 0,
                 "Utilisation : vantaro-outil base-creer <fichier|postgresql://...>"},
        CasLigne{"SansCommande", {}, 2, "Commandes :\n"},
        CasLigne{"OptionInconnue", {"--verbeux"}, 2, "Option inconnue : --verbeux\n"},
        CasLigne{"OptionCourteInconnue", {"-x", "base-lister", "%b"}, 2, "Option inconnue : -x\n"},
        CasLigne{"CommandeInconnue", {"rendre"}, 2, "Commande inconnue : rendre\n"},
        CasLigne{"OptionInconnueDUneCommande",
                 {"base-creer", "%d/nouvelle.abs", "--si-absent"},
                 2,
                 "Option inconnue : --si-absent\n\nUtilisation : vantaro-outil base-creer"},
        CasLigne{"OptionDUneAutreCommande",
                 {"base-lister", "%b", "--agence", "A"},
                 2,
                 "Option inconnue : --agence\n\nUtilisation : vantaro-outil base-lister"},
        CasLigne{"OptionInconnueAvecSaValeur",
                 {"donnees", "%d/devis.xml", "--regionale=fr_FR"},
                 2,
                 "Option inconnue : --regionale\n"},
        CasLigne{"OptionInconnueDuRendu",
                 {"rendu", "a.fr3", "b.xml", "%d/c.pdf", "--echelle", "2"},
                 2,
                 "Option inconnue : --echelle\n"},
        CasLigne{"RenduVersUnFormatInconnu",
                 {"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.txt"},
                 2,
                 "La sortie doit finir par .pdf, .png ou .csv : "},
        CasLigne{"RenduSansArgument", {"rendu"}, 2, "[--base Vantaro.abs [--titre T]"},
        CasLigne{"RenduNiveauSansBase",
                 {"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.pdf", "--agence", "LYON"},
                 2,
                 "--agence, --utilisateur et --titre vont avec --base.\n"},
        CasLigne{"RenduTitreSansBase",
                 {"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.pdf", "--titre", "Devis"},
                 2,
                 "--agence, --utilisateur et --titre vont avec --base.\n"},
        CasLigne{"RenduConfigBooleenIncorrect",
                 {"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.pdf", "--config", "Croquis=abc"},
                 2,
                 "Valeur « abc » incorrecte pour « Croquis » : 1 ou 0, oui ou non, vrai ou faux"},
        CasLigne{"RenduConfigBooleenVide",
                 {"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.pdf", "--config", "Dimensions="},
                 2,
                 "Valeur «  » incorrecte pour « Dimensions »"},
        CasLigne{"RenduConfigCleInconnue",
                 {"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.pdf", "--config", "Croquiss=1"},
                 2,
                 "Clé de configuration inconnue : « Croquiss » (Logo, CGV, QCM, PiedDePage1, "
                 "PiedDePage2, Croquis, Dimensions, Fournisseurs)"},
        CasLigne{"RenduConfigTexteDeLigne",
                 {"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.pdf", "--config", "DebutLigne=Pose"},
                 2,
                 "Clé de configuration inconnue : « DebutLigne »"},
        CasLigne{"BaseLireSansArgument",
                 {"base-lire"},
                 2,
                 "Nombre d'arguments incorrect.\n\nUtilisation : vantaro-outil base-lire <"},
        CasLigne{"BaseEcrireSansArgument",
                 {"base-ecrire"},
                 2,
                 "Nombre d'arguments incorrect.\n\nUtilisation : vantaro-outil base-ecrire <"},
        CasLigne{"BaseCreerSansArgument",
                 {"base-creer"},
                 2,
                 "Nombre d'arguments incorrect.\n\nUtilisation : vantaro-outil base-creer <"},
        CasLigne{"DonneesSansArgument",
                 {"donnees"},
                 2,
                 "Nombre d'arguments incorrect.\n\nUtilisation : vantaro-outil donnees <"}),
    [](const auto& info) { return std::string(info.param.nom); });

class SansSessionGraphique : public LigneDeCommande,
                             public ::testing::WithParamInterface<QStringList> {};

// A service account or a cron job has neither a display nor a runtime folder: the tool, which
// needs neither, says nothing about them.
TEST_P(SansSessionGraphique, NeSePlaintDeRien) {
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
         {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environnement.remove(QString::fromLatin1(variable));
    }
    const Resultat resultat = Outil(Remplacer(GetParam()), environnement);
    EXPECT_FALSE(resultat.erreurs.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        << resultat.erreurs.toStdString();
    EXPECT_FALSE(resultat.erreurs.contains(QStringLiteral("QStandardPaths")))
        << resultat.erreurs.toStdString();
}

// The settings of a rendering may be on a server: its reference is no file name, and no password
// of it is shown.
TEST_F(LigneDeCommande, RenduAvecUneBaseDuServeurSansMontrerSonMotDePasse) {
    EcrireDocument();
    for (const char* base : {"postgres://vantaro:s3cret@127.0.0.1:1/vantaro",
                             "POSTGRESQL://127.0.0.1:1/vantaro?sslpassword=s3cret"}) {
        const Resultat resultat =
            Outil(Remplacer({"rendu", "%d/m.fr3", "%d/d.xml", "%d/s.pdf", "--base", base}));
        EXPECT_EQ(resultat.code, 1) << base;
        EXPECT_TRUE(resultat.erreurs.contains(QStringLiteral("serveur de paramètres")))
            << resultat.erreurs.toStdString();
        EXPECT_FALSE(resultat.erreurs.contains(QStringLiteral("s3cret")))
            << resultat.erreurs.toStdString();
        EXPECT_FALSE(QFile::exists(dossier_.filePath(QStringLiteral("s.pdf"))));
    }
}

// A run that succeeds, the one that starts the graphical side, writes nothing on its error output.
TEST_F(LigneDeCommande, UnRenduReussiSansSessionGraphiqueNEcritRienEnErreur) {
    EcrireDocument();
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
         {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environnement.remove(QString::fromLatin1(variable));
    }
    for (const char* sortie : {"%d/s.pdf", "%d/s.png", "%d/s.csv"}) {
        const Resultat resultat =
            Outil(Remplacer({"rendu", "%d/m.fr3", "%d/d.xml", sortie}), environnement);
        EXPECT_EQ(resultat.code, 0) << sortie << ' ' << resultat.erreurs.toStdString();
        EXPECT_EQ(resultat.erreurs.toStdString(), "") << sortie;
    }
    EXPECT_TRUE(QFile::exists(dossier_.filePath(QStringLiteral("s.pdf"))));
}

// A yes-or-no field of the configuration record takes its value in any case, in figures or in
// French words.
TEST_F(LigneDeCommande, RenduConfigBooleenEnChiffresOuEnMots) {
    QFile modele(dossier_.filePath(QStringLiteral("c.fr3")));
    ASSERT_TRUE(modele.open(QIODevice::WriteOnly));
    modele.write(
        R"(<rapport><page nom="Page1" largeur="210" hauteur="297" marges="15">)"
        R"(<bande type="titre" nom="Titre" hauteur="12"><texte nom="Croquis" largeur="150" )"
        R"(hauteur="8">Croquis [Si(Données de la configuration."Croquis", 'montrés', )"
        R"('cachés')]</texte></bande></page></rapport>)");
    modele.close();
    EcrireDocument();
    for (const auto& [valeur, attendu] : {std::pair{"0", "cachés"},
                                          {"non", "cachés"},
                                          {"Faux", "cachés"},
                                          {"NON", "cachés"},
                                          {"1", "montrés"},
                                          {"oui", "montrés"},
                                          {"VRAI", "montrés"}}) {
        const Resultat resultat =
            Outil(Remplacer({"rendu", "%d/c.fr3", "%d/d.xml", "%d/s.pdf", "--config",
                             QStringLiteral("croquis=") + QString::fromLatin1(valeur)}));
        ASSERT_EQ(resultat.code, 0) << valeur << ' ' << resultat.erreurs.toStdString();
        QProcess texte;
        texte.start(QStringLiteral("pdftotext"), {dossier_.filePath(QStringLiteral("s.pdf")), "-"});
        ASSERT_TRUE(texte.waitForFinished());
        EXPECT_EQ(texte.readAllStandardOutput().trimmed().toStdString(),
                  std::string("Croquis ") + attendu)
            << valeur;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commandes, SansSessionGraphique,
    ::testing::Values(QStringList{"--version"}, QStringList{"base-lister", "%b"},
                      QStringList{"donnees", "%d/absent.xml"},
                      QStringList{"rendu", "%d/a.fr3", "%d/b.xml", "%d/c.pdf"}),
    [](const auto& info) { return QString(info.param.first()).remove(u'-').toStdString(); });

// One run whose arguments are bytes, as a shell passes them (QProcess would make them UTF-8),
// under French regional settings in UTF-8.
Resultat OutilOctets(const QList<QByteArray>& arguments) {
    QTemporaryFile erreurs;
    EXPECT_TRUE(erreurs.open());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, erreurs.handle(), 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(CHEMIN_OUTIL)};
    for (const QByteArray& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.constData()));
    }
    argv.push_back(nullptr);
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("LC_ALL"), QStringLiteral("fr_FR.UTF-8"));
    QList<QByteArray> variables;
    for (const QString& variable : environnement.toStringList()) {
        variables.append(variable.toUtf8());
    }
    std::vector<char*> envp;
    for (const QByteArray& variable : variables) {
        envp.push_back(const_cast<char*>(variable.constData()));
    }
    envp.push_back(nullptr);
    pid_t processus = 0;
    int etat = -1;
    if (posix_spawn(&processus, CHEMIN_OUTIL, &actions, nullptr, argv.data(), envp.data()) == 0) {
        waitpid(processus, &etat, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    erreurs.seek(0);
    return {WIFEXITED(etat) ? WEXITSTATUS(etat) : -1, {}, QString::fromUtf8(erreurs.readAll())};
}

// The names in a folder, as the file system holds their bytes.
std::set<std::string> NomsDuDossier(const QString& dossier) {
    std::set<std::string> noms;
    for (const auto& entree :
         std::filesystem::directory_iterator(QFile::encodeName(dossier).toStdString())) {
        noms.insert(entree.path().filename().native());
    }
    return noms;
}

struct CasNomEnOctets {
    const char* nom;
    QByteArray modele;  // in the test's folder
    QByteArray sortie;  // in the test's folder
    int code;
    const char* erreur;  // part of the error output when the code is not 0
};

class NomsEnOctets : public LigneDeCommande,
                     public ::testing::WithParamInterface<CasNomEnOctets> {};

// A file name is used with the very bytes given, or refused with nothing written anywhere: a
// byte that is not UTF-8 would otherwise turn into another name.
TEST_P(NomsEnOctets, ExactementCeuxDonnesOuRefus) {
    EcrireDocument();
    const std::set<std::string> avant = NomsDuDossier(dossier_.path());
    const QByteArray dossier = QFile::encodeName(dossier_.path()) + '/';
    const Resultat resultat = OutilOctets(
        {"rendu", dossier + GetParam().modele, dossier + "d.xml", dossier + GetParam().sortie});
    EXPECT_EQ(resultat.code, GetParam().code) << resultat.erreurs.toStdString();
    std::set<std::string> attendus = avant;
    if (GetParam().code == 0) {
        attendus.insert(GetParam().sortie.toStdString());
    } else {
        EXPECT_TRUE(resultat.erreurs.contains(QString::fromUtf8(GetParam().erreur)))
            << resultat.erreurs.toStdString();
    }
    EXPECT_EQ(NomsDuDossier(dossier_.path()), attendus);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, NomsEnOctets,
    ::testing::Values(CasNomEnOctets{"utf8", "m.fr3", "caf\xc3\xa9.pdf", 0, ""},
                      CasNomEnOctets{"latin1", "m.fr3", "caf\xe9.pdf", 2, "caf\\xE9.pdf"},
                      CasNomEnOctets{"latin1 png", "m.fr3", "\xe9t\xe9.png", 2, "\\xE9t\\xE9.png"},
                      CasNomEnOctets{"modele latin1", "m\xe9.fr3", "s.pdf", 2, "m\\xE9.fr3"}),
    [](const auto& info) { return NomDeCas(info.param.nom); });

}  // namespace
