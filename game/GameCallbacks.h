// The game's named callbacks, which the panel files refer to: the main
// menu's level buttons, the start of a level, the gameplay panel, the
// help/digits button, the win panel's buttons, the web link and the
// options panel.
#pragma once

class PaneObject;
class PanelControl;

// Registered where a panel file needs a name that does nothing.
void IgnoreCallback(PaneObject* pane);
void IgnoreCallback(PanelControl* control);

// The main menu opens: each level button "b_NN" shows the state of level
// NN for the current player ("b_act", "b_done"; "b_cur", "b_curdone" for
// the selected level).
void OnMainMenuCreate(PaneObject* pane);
// A level button: the first click selects its level, a click on the
// selected one opens "Gameplay" for it.
void OnStartLevelAction(PanelControl* control);
// The gameplay panel opens: a level holder becomes its data and builds the
// level of the level number from "level%03i.xml" (else "level001.xml");
// play resumes.
void OnGameplayCreate(PaneObject* pane);
// The help/digits button: nothing, help, digits, in turn.
void OnTypeAction(PanelControl* control);
// The win panel's buttons, by the start of their names: "rs" plays the
// level again, "prev" and "next" its neighbours; any other marks it done
// and goes on (to "MainMenu" after the last level).
void OnWinLevelAction(PanelControl* control);
// Opens the string "ID_URL" in the desktop's browser, and only a text that
// begins "http://" or "https://"; any other is refused with the log line
// "url refused:%s".
void OnUrlAction(PanelControl* control);
// The options panel opens: its sliders "snd..." and "mus..." show the sound
// manager's master volume and the music volume, put within 0 to 1. No
// slider signal is emitted, so neither volume is set and no sample plays.
void OnOptionsCreate(PaneObject* pane);
