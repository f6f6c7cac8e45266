#pragma once

#include "core/folder/ServerFolder.h"
#include "core/profile/ProfileGuess.h"
#include "core/profile/ServerProfile.h"
#include "gui/ProfileChoice.h"

#include <QString>
#include <memory>
#include <optional>

class Background;
class Catalog;
class QApplication;
class Tss;
class TForm1;
class TForm2;
class TForm3;
class TForm5;
class ShopFiles;

// Application-wide set-up: title, version, style and icon.
void setUpApplication(QApplication &app);

// The program's windows: the four created in their fixed order (splash,
// editor, picker, final check), and the shops window when first asked for;
// wired here, the only place that knows them all:
// the splash hands over the catalog, the editor asks the picker for items,
// the shop's files (ShopFiles, made here too) take the editor's requests to
// open and save and ask the final check for a written file, and closing the
// editor ends the program. They are reachable through their global
// references until this object goes away.
class AppWindows
{
public:
    AppWindows();
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    // The catalog the user named (the command line's --catalog).
    void setCatalogPath(const QString &path);
    // A shop file to open once the editor is up (the command line's FILE).
    void setFileToOpen(const QString &path);
    // Starts opening the draft store and the splash; its timer starts the rest.
    void start();

    // The family of servers in force for the editor, the final check and
    // the shops window. At start, and whenever the shops folder changes, it
    // is the one chosen for that folder or for the program (ProfileChoice).
    void setServerProfile(profile::Server server);
    profile::Server serverProfile() const noexcept { return m_server; }
    // What the folder holds says which family its server is: offered to the
    // user beside the profile in force, never switched to unasked.
    void suggestServerProfile(const QString &shopsFolder, profile::Server server, const QString &why);

    // The server's data folder the command line named (--server-folder),
    // found already: its item data is the catalog read at the start, and
    // once the editor is up its shops show, with the family they suggest.
    void setServerFolder(const serverfolder::Found &found);
    // Takes a server's data folder as one: `folder`, or one the user
    // chooses when empty. What was found in it is shown to confirm, then
    // remembered; its item data becomes the catalog and its shops show.
    void openServerFolder(const QString &folder = {});

    // Where drafts are kept: the user's data folder unless set otherwise.
    void setDraftFolder(const QString &folder);

private:
    // Once the editor is up: the catalog's notice, then the shop's files
    // (the file named on the command line, or a draft to restore).
    void afterEditorShown(const QString &catalogNotice);
    // Takes the catalog the splash read, when it has one to hand over, and
    // shares it with the windows that read it.
    void takeCatalog();
    // The shops window, made on first use with the catalog; a folder is
    // chosen when none is remembered (or `choose`).
    void showShops(bool choose, const QString &folder = {});
    // The server's folder confirmed: remembered, its item data read as the
    // catalog (unless read at the start already), its shops shown and the
    // family suggested.
    void useServerFolder(const serverfolder::Found &found, const profile::Guess &guess, bool readCatalog);
    // The profile chosen for the shops folder in force (or the program) put
    // in force.
    void loadServerProfile();
    // The user chose a profile in a window: remembered, and put in force.
    void chooseServerProfile(profile::Server server, ProfileScope scope);
    // A file's path inside the shops folder, as the profile's server names
    // it; its bare name when it is elsewhere.
    QString insideShops(const QString &path) const;
    // What the profile's server does with the file at `path`, for the
    // notice on opening it (empty: nothing to tell, or `enchant`).
    QString openingNotice(const QString &path) const;
    // The question before saving to `path` when the profile's server will
    // not take a file of that name (empty: none to ask).
    QString saveQuestion(const QString &path) const;

    std::unique_ptr<ShopFiles> m_files;
    // The item catalog: held here, shared read-only with the picker, the
    // final check and the shops window (and its jobs), never copied. The
    // designed grid of empty rows until the splash hands one over.
    std::shared_ptr<const Catalog> m_catalog;
    profile::Server m_server = profile::Server::Enchant;
    ProfileScope m_profileScope = ProfileScope::Program;
    std::unique_ptr<ProfileChoice> m_profileChoice;
    // The shops folder the profile in force is for (empty: none known yet).
    QString m_profileFolder;
    struct Suggestion
    {
        QString folder;
        profile::Server server = profile::Server::Enchant;
        QString why;
    };
    std::optional<Suggestion> m_suggestion;
    // Looks at a folder the shops window shows for the family it suggests,
    // off the window's thread (it reads the heads of a few shops).
    void guessServerOf(const QString &folder);
    std::unique_ptr<Background> m_guessing;
    // The command line's server folder, taken once the editor is up.
    std::optional<serverfolder::Found> m_startServer;
    // A server folder's catalog being read: its notice told, and the shops
    // window's rows read again against it, once it is there.
    bool m_tellCatalog = false;
    bool m_readShopsAgain = false;
};

extern Tss *ss;
extern TForm1 *Form1;
extern TForm3 *Form3;
extern TForm2 *Form2;
// The shops of a folder (made when first asked for, else null).
extern TForm5 *Form5;
// The open shop's life-cycle behind the editor (gui/ShopFiles).
extern ShopFiles *Files;
