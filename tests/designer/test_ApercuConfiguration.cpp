#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <optional>

#include "ApercuEnDirect.h"
#include "BasesDeTest.h"
#include "SessionBDD.h"

namespace {

const QString kModele =
    QStringLiteral(VANTARO_INSTALLATION "/Modeles/Devis/Standard/Tessaro/Portrait/Prix nets.fr3");

// The preview of the sample quote through the edit pipeline's preparing thread: every text of
// the document it prepared, or the fault.
class ApercuConfiguration : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = CreerBase(dossier_);
        TDataModuleAbs store;
        const SessionBDD session(store, base_);
        store.EcrireChaine({}, {}, "Devis", "CGV", "Conditions générales de la maison");
        store.EcrireChaine("A", {}, "Devis", "CGV", "Conditions de l'agence A");
        store.EcrireChaine("A", {}, "Devis", "DebutLigne", "Début de nos travaux");
        apercu_.DefinirDonnees(QStringLiteral(VANTARO_DEVIS), QLocale(QStringLiteral("fr_FR")));
        QObject::connect(
            &apercu_, &ApercuEnDirect::ConfigurationLue,
            [this](const QString& avertissement) { avertissements_ << avertissement; });
    }

    // Prepares the template once more with this source; the texts of every page, or the fault.
    QString Preparer(const SourceConfiguration& source) {
        apercu_.DefinirConfiguration(source);
        std::optional<QString> resultat;
        QObject contexte;
        QObject::connect(&apercu_, &ApercuEnDirect::PagesPretes, &contexte,
                         [&](const std::shared_ptr<DocumentPrepare>& pages) {
                             QString texte;
                             for (const PagePreparee& page : *pages) {
                                 for (const ElementPrepare& element : page.elements) {
                                     texte += element.textePlat + u'\n';
                                 }
                             }
                             resultat = texte;
                         });
        QObject::connect(&apercu_, &ApercuEnDirect::Erreur, &contexte,
                         [&](const QString& message) { resultat = "erreur : " + message; });
        apercu_.Demander(kModele, Lire(kModele));
        const QDeadlineTimer limite(60000);
        while (!resultat && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return resultat.value_or(QStringLiteral("aucun résultat"));
    }

    static QByteArray Lire(const QString& chemin) {
        QFile fichier(chemin);
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    }

    QTemporaryDir dossier_;
    QString base_;
    ApercuEnDirect apercu_;
    QStringList avertissements_;
};

// The level chosen is read as the print manager reads it; choosing another source prepares the
// data again, so that the special line of one level does not stay in the next.
TEST_F(ApercuConfiguration, LitLaConfigurationDuNiveauChoisi) {
    const QString agence = Preparer({base_, std::nullopt, {"A", {}}});
    EXPECT_TRUE(agence.contains("Conditions de l'agence A")) << agence.toStdString();
    EXPECT_TRUE(agence.contains("Début de nos travaux")) << agence.toStdString();
    EXPECT_EQ(avertissements_, QStringList{QString()});

    const QString global = Preparer({base_, std::nullopt, {}});
    EXPECT_TRUE(global.contains("Conditions générales de la maison")) << global.toStdString();
    EXPECT_FALSE(global.contains("Début de nos travaux")) << global.toStdString();

    // Another title has nothing stored: the record is empty of texts.
    const QString autreTitre = Preparer({base_, QStringLiteral("Facture"), {"A", {}}});
    EXPECT_FALSE(autreTitre.contains("Conditions")) << autreTitre.toStdString();

    const QString defaut = Preparer({});
    EXPECT_FALSE(defaut.contains("Conditions")) << defaut.toStdString();
    EXPECT_FALSE(defaut.contains("Début de nos travaux")) << defaut.toStdString();
}

// A database that cannot be opened is named in a French message, a server without its password;
// the preview is still prepared, with the record used when nothing is configured.
TEST_F(ApercuConfiguration, UneBaseIllisibleLaisseLaConfigurationParDefaut) {
    const struct {
        QString reference;
        QString nomme;
    } cas[] = {
        {dossier_.filePath(QStringLiteral("Absente.abs")), QStringLiteral("Absente.abs")},
        // Nothing listens on this port of the loopback.
        {QStringLiteral("postgresql://vantaro:motdepasse-secret@127.0.0.1:1/vantaro"),
         QStringLiteral("127.0.0.1")},
    };
    for (const auto& [reference, nomme] : cas) {
        avertissements_.clear();
        const QString texte = Preparer({reference, std::nullopt, {"A", {}}});
        EXPECT_FALSE(texte.startsWith("erreur")) << texte.toStdString();
        EXPECT_FALSE(texte.contains("Conditions")) << texte.toStdString();
        ASSERT_EQ(avertissements_.size(), 1);
        const QString& message = avertissements_.front();
        EXPECT_TRUE(message.startsWith("Configuration de l'aperçu non lue : "))
            << message.toStdString();
        EXPECT_TRUE(message.contains(nomme)) << message.toStdString();
        EXPECT_FALSE(message.contains("motdepasse-secret")) << message.toStdString();
        EXPECT_TRUE(message.contains("configuration par défaut")) << message.toStdString();
    }
}

}  // namespace
