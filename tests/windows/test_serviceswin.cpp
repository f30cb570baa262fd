// The Windows services other than the conversations: the companion's registry values,
// the Documents folder from the shell, the shell's "open", the port names and probe.

#include "exchange/kurvalis.h"
#include "platform/accesport.h"
#include "platform/portserie.h"
#include "platform/registre.h"
#include "platform/shell.h"
#include "util/labutil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

namespace kelvor {
namespace {

// HKCU\Software\Kurvalis as each test leaves it: gone.
class RegistreKurvalis : public ::testing::Test
{
protected:
    void SetUp() override { Efface(); }
    void TearDown() override { Efface(); }

    // RegDeleteTreeW removes the key with all its subkeys and values; its result is ignored, so
    // clearing a key that is already absent is harmless, and SetUp and TearDown can both call it.
    static void Efface() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kurvalis"); }

    // The byte count includes the terminating null that utf16() provides: "abc" is stored as (3 +
    // 1) × 2 = 8 bytes.
    static void Ecrit(const wchar_t* cle, const wchar_t* valeur, DWORD type, const QString& texte)
    {
        const auto donnees = reinterpret_cast<const wchar_t*>(texte.utf16());
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, cle, valeur, type, donnees,
                                  DWORD((texte.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
};

TEST_F(RegistreKurvalis, CompanionPathFromKeyThenSubKeyThenBareName)
{
    const auto chemin = [] {
        // Reads Path both from the root key and from its Kurvalis subkey, and lets
        // ApplicationKurvalis pick between the two.
        return ApplicationKurvalis(LitRegistreKurvalis({}, QStringLiteral("Path")),
                                   LitRegistreKurvalis(QStringLiteral("Kurvalis"), QStringLiteral("Path")));
    };
    EXPECT_EQ(LitRegistreKurvalis({}, QStringLiteral("Path")), QString());
    // With neither value present, the result falls back to the bare program name.
    EXPECT_EQ(chemin(), "kurvalis.exe");

    Ecrit(L"Software\\Kurvalis\\Kurvalis", L"Path", REG_SZ, QStringLiteral("D:\\Physique\\Kurvalis\\kurvalis.exe"));
    EXPECT_EQ(chemin(), "D:\\Physique\\Kurvalis\\kurvalis.exe");

    // Once the root key also holds a Path, it wins over the subkey's value; the é checks that
    // non-ASCII text survives the UTF-16 round trip.
    Ecrit(L"Software\\Kurvalis", L"Path", REG_SZ, QStringLiteral("C:\\Programmes\\Kurvalis é\\kurvalis.exe"));
    EXPECT_EQ(chemin(), "C:\\Programmes\\Kurvalis é\\kurvalis.exe");
}

TEST_F(RegistreKurvalis, ExpandsEnvironmentInPathsAndIgnoresOtherTypes)
{
    // A REG_EXPAND_SZ value is expanded against the process environment before it is returned.
    Ecrit(L"Software\\Kurvalis", L"Path", REG_EXPAND_SZ, QStringLiteral("%SystemRoot%\\kurvalis.exe"));
    EXPECT_EQ(LitRegistreKurvalis({}, QStringLiteral("Path")),
              qEnvironmentVariable("SystemRoot") + QStringLiteral("\\kurvalis.exe"));

    const DWORD nombre = 7;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Kurvalis", L"Path", REG_DWORD, &nombre, sizeof nombre),
              ERROR_SUCCESS);
    // The same name holding a REG_DWORD reads as an empty string rather than as the number.
    EXPECT_EQ(LitRegistreKurvalis({}, QStringLiteral("Path")), QString());
}

TEST(DossierDocuments, IsTheShellsAndHoldsTheDataFolder)
{
    wchar_t chemin[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, chemin), S_OK);
    const QString documents = QString::fromWCharArray(chemin);
    // DossierSpecial returns the shell's path with a trailing backslash added.
    EXPECT_EQ(DossierSpecial(5), documents + '\\');

    InitDossierDonnees();
    // The data folder is the Kurvalis subfolder of Documents, and it must exist once
    // InitDossierDonnees returns.
    EXPECT_EQ(DossierDonnees, documents + QStringLiteral("\\Kurvalis\\"));
    EXPECT_TRUE(QFileInfo(DossierDonnees).isDir());
    LibereDossierDonnees();
}

TEST(Shell, OpenFailsForAMissingProgram)
{
    EXPECT_FALSE(OuvreProgramme(QStringLiteral("C:\\kelvor-aucun\\kurvalis.exe")));
    // An empty path also reports failure.
    EXPECT_FALSE(OuvreProgramme(QString()));
}

TEST(PortsWindows, NamesAndProbe)
{
    // Clears any KELVOR_COM3 setting so that NomPort(3) is checked without it.
    qunsetenv("KELVOR_COM3");
    EXPECT_EQ(NomPort(3), "\\\\.\\COM3");
    // Port 51 gets no name at all, and port 0 never exists.
    EXPECT_EQ(NomPort(51), QString());
    EXPECT_FALSE(PortExiste(0));
    // Nothing is mapped as COM49 in a test prefix.
    EXPECT_FALSE(PortExiste(49));
    EXPECT_EQ(AccesPort(NomPort(49)), apAbsent);
    EXPECT_EQ(LibellePort(49), "COM49");
}

} // namespace
} // namespace kelvor
