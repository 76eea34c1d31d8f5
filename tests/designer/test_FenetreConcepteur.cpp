#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include "ApercuRapport.h"
#include "Canevas.h"
#include "FenetreConcepteur.h"
#include "IhmFactice.h"
#include "Peinture.h"

namespace {

QByteArray Lire(const QString& chemin) {
    QFile fichier(chemin);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << chemin.toStdString();
    return fichier.readAll();
}

// The sample report, writable, in the folder.
QString CopieDuRapport(const QTemporaryDir& dossier) {
    const QString chemin = dossier.filePath(QStringLiteral("Devis.fr3"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VANTARO_INSTALLATION "/Rapports/Devis.fr3"), chemin));
    QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner);
    return chemin;
}

// Waits, without a time being part of what is checked, for the preview's next result.
bool AttendreApercu(FenetreConcepteur& fenetre, int resultats) {
    const QDeadlineTimer limite(30000);
    while ((fenetre.Preparation().Resultats() < resultats || fenetre.Preparation().EnCours()) &&
           !limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return fenetre.Preparation().Resultats() >= resultats;
}

QImage Premiere(const ApercuRapport& apercu) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter peintre(&image);
    PeindrePage(apercu.Pages().front(), peintre, 1.4);
    return image;
}

void Touche(QWidget& cible, int touche) {
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QCoreApplication::sendEvent(&cible, &appui);
}

QAction* Action(QMainWindow& fenetre, const QKeySequence& raccourci) {
    for (QAction* action : fenetre.menuBar()->findChildren<QAction*>()) {
        if (action->shortcuts().contains(raccourci)) {
            return action;
        }
    }
    return nullptr;
}

// The window at the size of the smallest screen it must fit, the sample quote as its data.
struct FenetreEssai {
    FenetreEssai() {
        fenetre.DefinirDonnees(QStringLiteral(VANTARO_DEVIS), QLocale(QStringLiteral("fr_FR")));
        fenetre.resize(1366, 740);
        fenetre.show();
    }
    IhmFactice ihm;
    FenetreConcepteur fenetre{ihm};
};

// The sample report: an object moved with the arrow keys moves in the preview of the real
// document, and the file saved with Ctrl+S differs from the original by that object's position
// only.
TEST(FenetreConcepteur, UnDeplacementAuClavierSeVoitDansLApercuEtSEnregistreSeul) {
    QTemporaryDir dossier;
    const QString chemin = CopieDuRapport(dossier);
    const QByteArray original = Lire(chemin);

    FenetreEssai essai;
    FenetreConcepteur& fenetre = essai.fenetre;
    IhmFactice& ihm = essai.ihm;
    ASSERT_TRUE(fenetre.Ouvrir(chemin));
    ASSERT_TRUE(AttendreApercu(fenetre, 1));
    ASSERT_FALSE(fenetre.Apercu().Pages().empty()) << ihm.Textes().join('\n').toStdString();
    const QImage avant = Premiere(fenetre.Apercu());

    Canevas& canevas = fenetre.CanevasModele();
    canevas.Selectionner(QStringLiteral("TitreRapport"));
    for (int touche : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) {
        Touche(canevas, touche);
    }
    EXPECT_EQ(fenetre.Edition().Pile().count(), 1);
    EXPECT_TRUE(fenetre.isWindowModified());
    ASSERT_TRUE(AttendreApercu(fenetre, 2));
    EXPECT_NE(Premiere(fenetre.Apercu()), avant);

    if (!qEnvironmentVariableIsEmpty("VANTARO_CAPTURES")) {
        fenetre.grab().save(qEnvironmentVariable("VANTARO_CAPTURES") + "/concepteur.png");
    }

    QAction* enregistrer = Action(fenetre, QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_NE(enregistrer, nullptr);
    enregistrer->trigger();
    QByteArray attendu = original;
    const QByteArray objet = R"(couleur="#1f3c78" agrandir="oui">Rapport de devis)";
    ASSERT_EQ(attendu.count(objet), 1);
    attendu.replace(objet, R"(couleur="#1f3c78" agrandir="oui" x="3" y="1">Rapport de devis)");
    EXPECT_EQ(Lire(chemin).toStdString(), attendu.toStdString());
    EXPECT_FALSE(fenetre.isWindowModified());
    EXPECT_TRUE(ihm.messages.isEmpty()) << ihm.Textes().join('\n').toStdString();
}

// A field that does not exist is listed with its object and marked on it; undoing clears it.
TEST(FenetreConcepteur, UneErreurDuModeleEstListeeAvecSonObjet) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("Devis.fr3"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTARO_INSTALLATION "/Rapports/Devis.fr3"), chemin));
    IhmFactice ihm;
    FenetreConcepteur fenetre(ihm);
    fenetre.DefinirDonnees(QStringLiteral(VANTARO_DEVIS), QLocale(QStringLiteral("fr_FR")));
    ASSERT_TRUE(fenetre.Ouvrir(chemin));
    ASSERT_TRUE(AttendreApercu(fenetre, 1));
    auto* erreurs = fenetre.findChild<QListWidget*>(QStringLiteral("lstErreurs"));
    ASSERT_NE(erreurs, nullptr);

    ASSERT_TRUE(fenetre.Edition().DefinirContenuTexte(
        QStringLiteral("Modele"), QStringLiteral("[Données des lignes produits.\"Inconnu\"]")));
    ASSERT_TRUE(AttendreApercu(fenetre, 2));
    ASSERT_EQ(erreurs->count(), 1);
    EXPECT_TRUE(erreurs->item(0)->text().contains(QStringLiteral("Modele")))
        << erreurs->item(0)->text().toStdString();
    EXPECT_EQ(erreurs->item(0)->data(Qt::UserRole).toString(), QStringLiteral("Modele"));

    fenetre.Edition().Pile().undo();
    ASSERT_TRUE(AttendreApercu(fenetre, 3));
    EXPECT_EQ(erreurs->item(0)->data(Qt::UserRole).toString(), QString());
}

}  // namespace

namespace {

// The preview's configuration dialog shows a server reference without its password and, left as
// shown, keeps it; the window's label never shows it either.
TEST(FenetreConcepteur, LaConfigurationDeLApercuNAfficheJamaisLeMotDePasse) {
    const QString reference =
        QStringLiteral("postgresql://vantaro:motdepasse-secret@127.0.0.1:1/vantaro");
    IhmFactice ihm;
    FenetreConcepteur fenetre(ihm);
    fenetre.DefinirDonnees(QStringLiteral(VANTARO_DEVIS), QLocale(QStringLiteral("fr_FR")));
    fenetre.DefinirConfiguration({reference, std::nullopt, {"A", {}}});
    auto* libelle = fenetre.findChild<QLabel*>(QStringLiteral("lblApercu"));
    ASSERT_NE(libelle, nullptr);
    EXPECT_TRUE(libelle->text().contains("agence A")) << libelle->text().toStdString();
    EXPECT_FALSE(libelle->text().contains("motdepasse-secret")) << libelle->text().toStdString();

    ihm.surModal = [](QDialog& dialogue) {
        auto* base = dialogue.findChild<QLineEdit*>(QStringLiteral("edtBase"));
        EXPECT_FALSE(base->text().contains("motdepasse-secret")) << base->text().toStdString();
        EXPECT_TRUE(base->text().startsWith("postgresql://vantaro")) << base->text().toStdString();
        dialogue.findChild<QLineEdit*>(QStringLiteral("edtUtilisateur"))->setText("u");
        return int(QDialog::Accepted);
    };
    fenetre.ChoisirConfiguration();
    EXPECT_EQ(fenetre.Preparation().Configuration(),
              (SourceConfiguration{reference, std::nullopt, {"A", "u"}}));

    // Emptied, the base field means no database at all.
    ihm.surModal = [](QDialog& dialogue) {
        dialogue.findChild<QLineEdit*>(QStringLiteral("edtBase"))->clear();
        return int(QDialog::Accepted);
    };
    fenetre.ChoisirConfiguration();
    EXPECT_EQ(fenetre.Preparation().Configuration(), SourceConfiguration{});
    EXPECT_TRUE(libelle->text().contains("configuration par défaut"))
        << libelle->text().toStdString();
}

}  // namespace

namespace {

// A template of two pages: the canvas shows one at a time, chosen in the list, with Ctrl+PgDown,
// or by selecting an element of the other page; the preview holds every page of the document.
TEST(FenetreConcepteur, ChaquePageDuModeleSeVoitEtSApercoit) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("DeuxPages.fr3"));
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(R"(<rapport>
  <page nom="Page1" format="A4">
    <bande type="titre" nom="Titre" hauteur="20">
      <texte nom="T1" largeur="80" hauteur="6">Première page</texte>
    </bande>
  </page>
  <page nom="Annexe" format="A5">
    <bande type="titre" nom="TitreAnnexe" hauteur="30">
      <texte nom="TexteAnnexe" largeur="80" hauteur="6">Texte de l'annexe</texte>
    </bande>
  </page>
</rapport>
)");
    fichier.close();
    FenetreEssai essai;
    FenetreConcepteur& fenetre = essai.fenetre;
    ASSERT_TRUE(fenetre.Ouvrir(chemin));
    ASSERT_TRUE(AttendreApercu(fenetre, 1));

    auto* pages = fenetre.findChild<QComboBox*>(QStringLiteral("cmbPage"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->itemText(1), QStringLiteral("Annexe"));
    Canevas& canevas = fenetre.CanevasModele();
    EXPECT_EQ(canevas.Page(), 0);
    EXPECT_EQ(canevas.VersEcran(QStringLiteral("TitreAnnexe"), {}), QPoint());

    QAction* suivante = Action(fenetre, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    ASSERT_NE(suivante, nullptr);
    suivante->trigger();
    EXPECT_EQ(canevas.Page(), 1);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_NE(canevas.VersEcran(QStringLiteral("TitreAnnexe"), {}), QPoint());
    // An object of the second page moves from the keyboard like any other.
    canevas.Selectionner(QStringLiteral("TexteAnnexe"));
    Touche(canevas, Qt::Key_Down);
    EXPECT_EQ(fenetre.Edition().Attribut(QStringLiteral("TexteAnnexe"), QStringLiteral("y")),
              QStringLiteral("1"));

    canevas.Selectionner(QStringLiteral("T1"));
    EXPECT_EQ(canevas.Page(), 0);
    EXPECT_EQ(pages->currentIndex(), 0);

    ASSERT_TRUE(AttendreApercu(fenetre, 2));
    ASSERT_EQ(fenetre.Apercu().Pages().size(), 2u);
    EXPECT_LT(fenetre.Apercu().Pages()[1].tailleMm.width(), 150);
    auto* etiquette = fenetre.findChild<QLabel*>(QStringLiteral("lblPagesApercu"));
    ASSERT_NE(etiquette, nullptr);
    EXPECT_TRUE(etiquette->text().startsWith(QStringLiteral("Page 1 sur 2")))
        << etiquette->text().toStdString();
}

}  // namespace

namespace {

// An object of the bases moves from the keyboard in the derived template: the text gets its
// override, the preview follows, undo takes the override away.
TEST(FenetreConcepteur, UnObjetDeLaBaseSeDeplaceDansLeModeleDerive) {
    const QString chemin =
        QStringLiteral(VANTARO_INSTALLATION "/Modeles/Devis/Standard/Tessaro/Paysage/Prix TTC.fr3");
    const QByteArray derive = Lire(chemin);
    FenetreEssai essai;
    FenetreConcepteur& fenetre = essai.fenetre;
    ASSERT_TRUE(fenetre.Ouvrir(chemin));
    ASSERT_TRUE(AttendreApercu(fenetre, 1));
    ASSERT_FALSE(fenetre.Apercu().Pages().empty()) << essai.ihm.Textes().join('\n').toStdString();
    const QImage avant = Premiere(fenetre.Apercu());

    Canevas& canevas = fenetre.CanevasModele();
    canevas.Selectionner(QStringLiteral("TitreDocument"));
    Touche(canevas, Qt::Key_Down);
    EXPECT_TRUE(fenetre.Edition().Texte().contains("<texte nom=\"TitreDocument\" y=\""))
        << fenetre.Edition().Texte().toStdString();
    ASSERT_TRUE(AttendreApercu(fenetre, 2));
    EXPECT_NE(Premiere(fenetre.Apercu()), avant);

    fenetre.Edition().Pile().undo();
    EXPECT_EQ(fenetre.Edition().Texte(), derive);
}

}  // namespace

namespace {

void Souris(QWidget& cible, QEvent::Type type, QPoint point,
            Qt::KeyboardModifiers touches = Qt::NoModifier) {
    QMouseEvent evenement(type, point, cible.mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          touches);
    QCoreApplication::sendEvent(&cible, &evenement);
}

void Cliquer(QWidget& cible, QPoint point, Qt::KeyboardModifiers touches = Qt::NoModifier) {
    Souris(cible, QEvent::MouseButtonPress, point, touches);
    Souris(cible, QEvent::MouseButtonRelease, point, touches);
}

// The shipped portrait quote: objects of its base selected with Ctrl and Shift and with a frame
// move, line up, are copied, pasted and deleted together, each change one step.
TEST(FenetreConcepteur, UneSelectionMultipleSeDeplaceSAligneEtSeCopie) {
    const QString chemin = QStringLiteral(VANTARO_INSTALLATION
                                          "/Modeles/Devis/Standard/Tessaro/Portrait/Prix nets.fr3");
    const QByteArray derive = Lire(chemin);
    FenetreEssai essai;
    FenetreConcepteur& fenetre = essai.fenetre;
    ASSERT_TRUE(fenetre.Ouvrir(chemin));
    ASSERT_TRUE(AttendreApercu(fenetre, 1));
    Canevas& canevas = fenetre.CanevasModele();
    EditionModele& edition = fenetre.Edition();
    const auto point = [&](double x, double y) {
        return canevas.VersEcran(QStringLiteral("Titre"), {x, y});
    };

    Cliquer(canevas, point(150, 5));
    Cliquer(canevas, point(150, 12), Qt::ControlModifier);
    Cliquer(canevas, point(150, 17), Qt::ShiftModifier);
    EXPECT_EQ(canevas.Selections(), (QStringList{"TitreDocument", "NumeroDevis", "DateDevis"}));
    Touche(canevas, Qt::Key_Right);
    Touche(canevas, Qt::Key_Right);
    EXPECT_EQ(edition.Pile().count(), 1);
    for (const char* nom : {"TitreDocument", "NumeroDevis", "DateDevis"}) {
        EXPECT_EQ(edition.Attribut(QLatin1String(nom), QStringLiteral("x")), QStringLiteral("102"));
    }
    Cliquer(canevas, point(150, 12), Qt::ControlModifier);
    EXPECT_EQ(canevas.Selections(), (QStringList{"TitreDocument", "DateDevis"}));
    edition.Pile().undo();
    ASSERT_EQ(edition.Texte(), derive);

    // A frame drawn from an empty place of the band takes every object it touches.
    Souris(canevas, QEvent::MouseButtonPress, point(92, 58));
    Souris(canevas, QEvent::MouseMove, point(140, 50));
    Souris(canevas, QEvent::MouseMove, point(188, 45));
    Souris(canevas, QEvent::MouseButtonRelease, point(188, 45));
    EXPECT_EQ(canevas.Selections(), (QStringList{"CadreClient", "VilleClient", "MailClient"}));
    QAction* aGauche = Action(fenetre, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left));
    ASSERT_NE(aGauche, nullptr);
    aGauche->trigger();
    QByteArray aligne = derive;
    aligne.replace("\"/>\n",
                   "\">\n  <texte nom=\"VilleClient\" x=\"100\"/>\n  <texte "
                   "nom=\"MailClient\" x=\"100\"/>\n</rapport>\n");
    EXPECT_EQ(edition.Texte().toStdString(), aligne.toStdString());
    EXPECT_EQ(edition.Pile().count(), 1);
    ASSERT_TRUE(AttendreApercu(fenetre, 2));
    if (!qEnvironmentVariableIsEmpty("VANTARO_CAPTURES")) {
        fenetre.grab().save(qEnvironmentVariable("VANTARO_CAPTURES") + "/concepteur-selection.png");
    }

    Action(fenetre, QKeySequence(Qt::CTRL | Qt::Key_C))->trigger();
    Action(fenetre, QKeySequence(Qt::CTRL | Qt::Key_V))->trigger();
    EXPECT_EQ(edition.Pile().count(), 2);
    const QStringList colles = canevas.Selections();
    EXPECT_EQ(colles, (QStringList{"CadreClient1", "VilleClient1", "MailClient1"}));
    for (const QString& nom : colles) {
        EXPECT_EQ(edition.Attribut(nom, QStringLiteral("x")), QStringLiteral("102"))
            << nom.toStdString();
    }
    Action(fenetre, QKeySequence::Delete)->trigger();
    EXPECT_EQ(edition.Pile().count(), 3);
    EXPECT_EQ(edition.Texte().toStdString(), aligne.toStdString());
    edition.Pile().undo();
    edition.Pile().undo();
    edition.Pile().undo();
    EXPECT_EQ(edition.Texte(), derive);
}

}  // namespace

namespace {

// Closing a changed template asks "Enregistrer" / "Ne pas enregistrer" / "Annuler", whichever
// way the window is closed; "Annuler" (Escape, the question's close box) keeps the edits.
struct CasQuitter {
    const char* nom;
    bool parLeMenu;  // Fichier › Quitter; else the window's close box
    Reponse reponse;
    bool resteOuverte;
    bool enregistre;
};

class QuitterModifie : public ::testing::TestWithParam<CasQuitter> {};

TEST_P(QuitterModifie, DemandeEtGardeLesModificationsSurAnnuler) {
    const CasQuitter& cas = GetParam();
    QTemporaryDir dossier;
    const QString chemin = CopieDuRapport(dossier);
    const QByteArray original = Lire(chemin);
    FenetreEssai essai;
    ASSERT_TRUE(essai.fenetre.Ouvrir(chemin));
    essai.fenetre.CanevasModele().Selectionner(QStringLiteral("TitreRapport"));
    Touche(essai.fenetre.CanevasModele(), Qt::Key_Right);
    ASSERT_TRUE(essai.fenetre.Edition().Modifie());

    essai.ihm.reponsesQuestion = {cas.reponse};
    if (cas.parLeMenu) {
        Action(essai.fenetre, QKeySequence(Qt::CTRL | Qt::Key_Q))->trigger();
    } else {
        essai.fenetre.close();
    }
    ASSERT_EQ(essai.ihm.messages.size(), 1) << essai.ihm.Textes().join('\n').toStdString();
    EXPECT_EQ(essai.ihm.messages[0].genre, QStringLiteral("question"));
    EXPECT_EQ(essai.ihm.messages[0].texte,
              QStringLiteral("Le modèle « Devis.fr3 » a été modifié. L'enregistrer ?"));
    EXPECT_EQ(essai.fenetre.isVisible(), cas.resteOuverte);
    EXPECT_EQ(Lire(chemin) != original, cas.enregistre);
    EXPECT_EQ(essai.fenetre.Edition().Modifie(), !cas.enregistre);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, QuitterModifie,
    ::testing::Values(
        CasQuitter{"CaseEnregistrer", false, Reponse::Enregistrer, false, true},
        CasQuitter{"CaseNePasEnregistrer", false, Reponse::NePasEnregistrer, false, false},
        CasQuitter{"CaseAnnuler", false, Reponse::Annuler, true, false},
        CasQuitter{"QuitterEnregistrer", true, Reponse::Enregistrer, false, true},
        CasQuitter{"QuitterNePasEnregistrer", true, Reponse::NePasEnregistrer, false, false},
        CasQuitter{"QuitterAnnuler", true, Reponse::Annuler, true, false}),
    [](const ::testing::TestParamInfo<CasQuitter>& info) { return std::string(info.param.nom); });

}  // namespace
