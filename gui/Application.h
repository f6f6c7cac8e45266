#pragma once

class QApplication;

// Application-wide set-up: title, style and icon.
void setUpApplication(QApplication &app);

// The program's four windows, created in their fixed order (splash, editor,
// picker, final check) and reachable through their global references until
// this object goes away.
class AppWindows
{
public:
    AppWindows();
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;
};
