// Turns the skin movie's command strings into the program's operations. A command is compared
// whole, exactly and case-sensitively, with each known command; anything else does nothing. The
// command's argument string is never looked at.
#pragma once

#include <QString>
#include <QStringList>

namespace qm {

class frmMain;

// The movie variable naming the panel in front: "tracks", "drive", "format", "folder", or empty
// while no panel shows.
inline constexpr char kPanelShownVariable[] = "_root.PanelShown";
// "1" while a ripping job may run: the skin holds every button but the window's own.
inline constexpr char kBusyVariable[] = "_root.Busy";

void SkinCommand(frmMain& window, const QString& command, const QString& args);

// The question asked before the track panel reloads settings that the panels changed.
QString UnsavedQuestion(const QStringList& names);

// Starts the system's move of the borderless window under the mouse.
void DragWindow(frmMain& window);
// Starts the system's resize of the window at its bottom edge: the skin's edge makes it taller.
void ResizeWindow(frmMain& window);

}  // namespace qm
