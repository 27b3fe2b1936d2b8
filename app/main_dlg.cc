// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_dlg.h"

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/generation.h"
#include "app/messages.h"
#include "base/files.h"
#include "kit/file_dialog.h"
#include "kit/module.h"
#include "kit/text.h"
#include "kit/window.h"
#include "res/resource.h"

namespace {

// Runs the main window, from choosing a point file to showing what a generation reported. A file
// that is browsed for, dropped or given at the start ends in TakeInput, which derives the output
// paths and ticks, and EnableOutputs and UpdateGenerateButton then bring the controls into line.
// OnGenerate gathers the controls into a GenerationInputs and calls RunGeneration on the window's
// own thread. OnProgress therefore handles waiting messages during the run, and the running and
// busy flags keep those messages from starting or ending anything. Failures and warnings are
// collected meanwhile and shown afterwards.
bool IsChecked(HWND check) { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND check, bool checked) {
  // Setting the state this way sends no BN_CLICKED, so OnOutputCheck and its question are not
  // triggered. Callers must update the Generate button themselves.
  SendMessageW(check, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The outputs whose paths the dialog shows, each in its edit.
const std::pair<OutputId, int> kPathEdits[] = {{OutputId::Axes, IDC_AXES_PATH}, {OutputId::Geopak, IDC_GEO_PATH}};

// The outputs made at the station step.
const OutputId kStepOutputs[] = {OutputId::Stations, OutputId::Sides, OutputId::Workbook};

// The typed text without the blanks around it, which an edit box easily
// gets.
std::string WithoutBlanks(const std::string& typed) {
  const size_t first = typed.find_first_not_of(" \t");
  // Text of blanks alone gives an empty string. Without this return, substr would be called with
  // npos and throw.
  if (first == std::string::npos) return std::string();
  // For " 20\t" the first kept character is at 1 and the last at 2, which gives a length of 2 + 1
  // - 1 = 2.
  return typed.substr(first, typed.find_last_not_of(" \t") + 1 - first);
}

// A run shows that it is busy once it has taken this long.
constexpr std::uint64_t kBusyAfterMs = 500;
// The progress bar's range.
constexpr int kProgressSteps = 1000;

// Opens the file given on the command line once the dialog is shown.
constexpr UINT kOpenStartFile = WM_APP + 1;

// The check boxes of the axes and Geopak files have no text, so the
// button draws no focus rectangle: this draws one around the box.
LRESULT CALLBACK FocusFrameProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
  // The subclass must be removed before the window is gone. The message is still passed on below,
  // so the button can finish its own cleanup.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(box, FocusFrameProc, id);
  // The button handles the message first, so that the frame is drawn on top of what it has just
  // painted.
  const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      // Windows hides focus frames until the keyboard is used, and this box follows that setting
      // like its neighbours.
      if (GetFocus() == box && !(SendMessageW(box, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        HDC dc = GetDC(box);
        RECT client;
        GetClientRect(box, &client);
        DrawFocusRect(dc, &client);
        ReleaseDC(box, dc);
      }
      break;
    // The button draws itself on these without a WM_PAINT.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case WM_ENABLE:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case WM_LBUTTONUP:
    case WM_KEYUP:
      // Asking for a repaint leads back to the WM_PAINT case, which draws the frame again or
      // leaves it out as the focus now demands.
      InvalidateRect(box, nullptr, FALSE);
      break;
  }
  return result;
}

}  // namespace

CMainDlg::CMainDlg() : kit::CDialogImpl(IDD_MAINDLG) {
  // The progress bar's class.
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_PROGRESS_CLASS;
  // The class has to be registered before the dialog is created, because a dialog with a control
  // of an unknown class does not open.
  InitCommonControlsEx(&controls);
}

CMainDlg::~CMainDlg() = default;

// Returns true when the message has been dealt with and result holds the answer, and false to
// leave it to the default handling.
bool CMainDlg::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message == WM_INITDIALOG) {
    result = OnInitDialog();
    return true;
  }
  // While a run lasts the window only moves, repaints and shows it is busy.
  if (message == WM_SETCURSOR && busy) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // TRUE stops further handling, which would otherwise set the arrow again at the next mouse
    // move.
    result = TRUE;
    return true;
  }
  // Drops are taken before the test for a run, because the drop handle has to be released even
  // when the file is then ignored.
  if (message == WM_DROPFILES) {
    OnDropFiles(reinterpret_cast<HDROP>(wParam));
    result = 0;
    return true;
  }
  if (message == kOpenStartFile) {
    // The dialog shows itself once its queue is empty; its box goes over it.
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNORMAL);
    OpenGiven(startFile);
    result = 0;
    return true;
  }
  if (message != WM_COMMAND) return false;
  // The test uses running and not busy: busy ends as soon as a box appears, while the run still
  // goes on behind it. Commands are swallowed for the whole run, Cancel included, so the dialog
  // cannot close under it.
  if (running) {
    result = 0;
    return true;
  }
  const int id = LOWORD(wParam);
  const int notification = HIWORD(wParam);
  switch (id) {
    case ID_APP_ABOUT:
      result = OnAppAbout();
      return true;
    case IDOK:
      result = OnGenerate();
      return true;
    case IDCANCEL:
      EndDialog(IDCANCEL);
      result = 0;
      return true;
    case IDC_BROWSE:
      result = OnBrowse();
      return true;
    case IDC_SURVEY_BROWSE:
      result = OnSurveyBrowse();
      return true;
    case IDC_PROFILE_BROWSE:
      result = OnProfileBrowse();
      return true;
  }
  // The check boxes have consecutive ids in the order of the outputs, so the distance from
  // IDC_OUTPUT_BOX is the index into the output arrays.
  if (id < IDC_OUTPUT_BOX || id >= IDC_OUTPUT_BOX + static_cast<int>(kOutputCount)) return false;
  if (notification != BN_CLICKED) return false;
  result = OnOutputCheck(static_cast<size_t>(id - IDC_OUTPUT_BOX));
  return true;
}

BOOL CMainDlg::OnInitDialog() {
  kit::CenterWindow(window, GetWindow(window, GW_OWNER));
  inputPath.clear();
  surveyPath.clear();
  profilePath.clear();
  for (std::wstring& path : outputPaths) path.clear();

  HINSTANCE module = kit::appModule.GetResourceInstance();
  HANDLE big = LoadImageW(module, MAKEINTRESOURCEW(IDI_VELMARO), IMAGE_ICON,
                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  HANDLE small = LoadImageW(module, MAKEINTRESOURCEW(IDI_VELMARO), IMAGE_ICON,
                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                            LR_SHARED);
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));

  generateButton = GetDlgItem(IDOK);
  stepEdit = GetDlgItem(IDC_STEP);
  offsetsEdit = GetDlgItem(IDC_OFFSETS);
  progressBar = GetDlgItem(IDC_PROGRESS);
  // OnProgress multiplies a fraction from 0 to 1 by this range, so a quarter done puts the bar at
  // 250.
  SendMessageW(progressBar, PBM_SETRANGE32, 0, kProgressSteps);
  EnableWindow(generateButton, FALSE);
  // Every box is off and disabled until a Browse.
  for (size_t i = 0; i < kOutputCount; ++i) {
    outputChecks[i] = GetDlgItem(IDC_OUTPUT_BOX + static_cast<int>(i));
    SetWindowTextW(outputChecks[i], kit::Widen(BoxLabel(Outputs()[i])).c_str());
    SetChecked(outputChecks[i], false);
    EnableWindow(outputChecks[i], FALSE);
    // Only boxes with an empty label need the frame drawn for them.
    if (!*Outputs()[i].boxText) SetWindowSubclass(outputChecks[i], FocusFrameProc, 0, 0);
  }
  SetWindowTextW(stepEdit, kit::Widen(StationStepText(kDefaultStationStep)).c_str());
  EnableWindow(stepEdit, FALSE);
  SetWindowTextW(offsetsEdit, kit::Widen(kDefaultSideOffsets).c_str());
  EnableWindow(offsetsEdit, FALSE);

  reporting.Attach(window);
  reporting.onProgress = [this](double done) { OnProgress(done); };
  // A box in the middle of a run first gives the controls back and hides the bar. As busy is then
  // false and the start time is unchanged, the next progress report can show the busy state again.
  reporting.beforeBox = [this] { EndBusy(); };
  DragAcceptFiles(window, TRUE);
  // The message is posted and not sent, so the file is opened only after this setup has finished.
  if (!startFile.empty()) PostMessageW(window, kOpenStartFile, 0, 0);
  // The first thing to do is to choose the input.
  SetFocus(GetDlgItem(IDC_BROWSE));
  // FALSE tells Windows that the focus is already set. TRUE would move it to the default control.
  return FALSE;
}

LRESULT CMainDlg::OnAppAbout() {
  CAboutDlg about;
  about.DoModal(GetActiveWindow());
  return 0;
}

bool CMainDlg::StepUsed() const {
  for (OutputId id : kStepOutputs)
    if (IsChecked(outputChecks[static_cast<size_t>(id)])) return true;
  return false;
}

LRESULT CMainDlg::OnGenerate() {
  // A step that is not a length writes nothing, when an output uses it.
  double step = kDefaultStationStep;
  if (StepUsed()) {
    const std::string stepText = kit::Narrow(kit::GetWindowTextWhole(stepEdit));
    if (StationStepFromText(WithoutBlanks(HalfWidthText(stepText)), step)) {
      // The box names the step as it was typed.
      ShowError(reporting, Error{Message::BadStationStep, 0, 0, {}, {stepText}}, ErrorCaption(reporting));
      return 0;
    }
  }
  GenerationInputs inputs;
  inputs.Input(InputId::Points) = std::filesystem::path(inputPath);
  inputs.Input(InputId::Profile) = std::filesystem::path(profilePath);
  for (size_t i = 0; i < kOutputCount; ++i)
    inputs.outputs[i] = {std::filesystem::path(outputPaths[i]), IsChecked(outputChecks[i])};
  inputs.stationStep = step;
  // This has to follow the loop above, because it looks at the wanted flags to decide what to
  // read.
  if (!ReadSetOut(inputs)) return 0;
  // Anything left from earlier is discarded, so that the boxes after the run speak of this run
  // alone.
  reporting.TakeWarnings();
  reporting.TakeFailures();
  // The flag is set before the run starts because OnProgress dispatches messages, among them
  // clicks on this same button.
  running = true;
  runStart = GetTickCount64();
  const GenerationResult result = RunGeneration(inputs, reporting);
  EndBusy();
  running = false;
  ShowFailures();
  // When an input failed, its error box says enough. The warnings gathered until then are dropped
  // by the call below.
  if (result.inputOk) ShowWarnings();
  reporting.TakeWarnings();
  return 0;
}

void CMainDlg::OnProgress(double done) {
  if (!busy) {
    // A run shorter than this limit never shows the bar or disables a control, which avoids a
    // flicker.
    if (GetTickCount64() - runStart < kBusyAfterMs) return;
    ShowBusy();
  }
  SendMessageW(progressBar, PBM_SETPOS, static_cast<WPARAM>(done * kProgressSteps), 0);
  MSG message;
  // The run occupies the window's thread, so without this loop the window would neither move nor
  // repaint until the end.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Taking WM_QUIT off the queue here would hide it from the outer message loop, so it is posted
    // again.
    if (message.message == WM_QUIT) {
      // For the message loop that ends the program.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void CMainDlg::ShowBusy() {
  busy = true;
  // The focus is noted before any control is disabled, because a disabled control cannot keep it.
  focusBeforeRun = GetFocus();
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A control that was already disabled is not put on the list, so EndBusy does not enable it by
    // mistake.
    if (child == progressBar || !IsWindowEnabled(child)) continue;
    disabledForRun.push_back(child);
    EnableWindow(child, FALSE);
  }
  SendMessageW(progressBar, PBM_SETPOS, 0, 0);
  ShowWindow(progressBar, SW_SHOW);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // Paints at once, since the run goes straight on and no ordinary repaint may come for some time.
  UpdateWindow(window);
}

void CMainDlg::EndBusy() {
  // Both a box during the run and OnGenerate after it call this, so a second call must do nothing.
  if (!busy) return;
  busy = false;
  ShowWindow(progressBar, SW_HIDE);
  for (HWND child : disabledForRun) EnableWindow(child, TRUE);
  disabledForRun.clear();
  // The controls are enabled first because a disabled one cannot take the focus. WM_NEXTDLGCTL
  // also moves the default button's border, which SetFocus alone would not.
  if (focusBeforeRun && IsWindowEnabled(focusBeforeRun))
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focusBeforeRun), TRUE);
  focusBeforeRun = nullptr;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CMainDlg::ShowFailures() {
  const std::vector<std::string> failures = reporting.TakeFailures();
  if (failures.empty()) return;
  std::string text;
  // The line break goes between failures and not before the first, so the box does not open with
  // an empty line.
  for (const std::string& failure : failures) text += (text.empty() ? "" : "\n") + failure;
  reporting.ShowBox(BoxKind::Error, text, ErrorCaption(reporting));
}

// Adds the offsets and the survey file for the outputs that are wanted. False means that an error
// has been shown and nothing may run.
bool CMainDlg::ReadSetOut(GenerationInputs& inputs) {
  if (inputs.Output(OutputId::Sides).wanted) {
    const std::string typed = kit::Narrow(kit::GetWindowTextWhole(offsetsEdit));
    if (const std::optional<Error> error = SideOffsetsFromText(typed, inputs.sideOffsets)) {
      ShowError(reporting, *error, ErrorCaption(reporting));
      return false;
    }
  }
  if (inputs.Output(OutputId::Located).wanted) {
    // The box for this table can be ticked without a survey file, so the missing file is noticed
    // here.
    if (surveyPath.empty()) {
      ShowError(reporting, Error{Message::SurveyOpenFailed, 0, 0, {}, {""}}, ErrorCaption(reporting));
      return false;
    }
    inputs.Input(InputId::Survey) = std::filesystem::path(surveyPath);
  }
  return true;
}

void CMainDlg::ShowWarnings() {
  const std::vector<std::string> warnings = reporting.TakeWarnings();
  if (warnings.empty()) return;
  std::string text = reporting.LoadText(Message::DesignWarnings);
  for (const std::string& warning : warnings) text += "\n" + warning;
  reporting.ShowBox(BoxKind::Information, text, reporting.GetTitle());
}

LRESULT CMainDlg::OnBrowse() {
  kit::CFileDialog dialog;
  if (!dialog.DoModal(GetActiveWindow())) return 0;
  TakeInput(dialog.path);
  return 0;
}

void CMainDlg::TakeInput(const std::wstring& path) {
  inputPath = path;
  SetDlgItemTextW(window, IDC_INPUT_PATH, inputPath.c_str());
  // An output on by default is ticked unless its file exists; another
  // keeps the user's choice unless its file exists.
  for (const OutputKind& kind : Outputs()) {
    const size_t i = static_cast<size_t>(kind.id);
    outputPaths[i] = OutputPath(kind.id, std::filesystem::path(inputPath)).wstring();
    const bool exists = PathExists(std::filesystem::path(outputPaths[i]));
    // A file that exists is always unticked, so replacing it takes a new tick, and that tick asks
    // the question in OnOutputCheck.
    if (kind.onByDefault || exists) SetChecked(outputChecks[i], !exists);
  }
  for (const auto& [id, edit] : kPathEdits)
    SetDlgItemTextW(window, edit, outputPaths[static_cast<size_t>(id)].c_str());
  // This comes after the ticks are set, because it takes them away again from outputs that need a
  // profile when none is chosen.
  EnableOutputs();
  // The template's last default button is Browse; from now on Enter
  // generates.
  SendMessageW(window, DM_SETDEFID, IDOK, 0);
  if (IsWindowEnabled(generateButton))
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(generateButton), TRUE);
}

void CMainDlg::OpenGiven(const std::wstring& given) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(given), error);
  // When no absolute path can be formed, the path is tried as given, and a failure to open it is
  // reported below.
  if (error) path = std::filesystem::path(given);
  // Read as the run reads it; a folder opens as no file.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ShowError(reporting, Error{Message::OpenFailed, 0, 0, PathText(path), {}}, ErrorCaption(reporting));
    return;
  }
  // The file was opened only to learn whether it can be read. On failure the function has already
  // returned, so the earlier input stays in place.
  CloseHandle(file);
  TakeInput(path.wstring());
}

void CMainDlg::OnDropFiles(HDROP drop) {
  // Without a buffer the call returns the length, not counting the closing null; the call below
  // therefore passes length + 1. Only the first file of a drop is taken.
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length, L'\0');
  if (length > 0) DragQueryFileW(drop, 0, path.data(), length + 1);
  DragFinish(drop);
  if (length > 0 && !running) OpenGiven(path);
}

LRESULT CMainDlg::OnSurveyBrowse() {
  kit::CFileDialog dialog;
  if (!dialog.DoModal(GetActiveWindow())) return 0;
  surveyPath = dialog.path;
  SetDlgItemTextW(window, IDC_SURVEY_PATH, surveyPath.c_str());
  return 0;
}

LRESULT CMainDlg::OnProfileBrowse() {
  kit::CFileDialog dialog;
  if (!dialog.DoModal(GetActiveWindow())) return 0;
  profilePath = dialog.path;
  SetDlgItemTextW(window, IDC_PROFILE_PATH, profilePath.c_str());
  // A profile can make further outputs available, so the boxes are gone through again. The survey
  // file has no such effect.
  EnableOutputs();
  return 0;
}

void CMainDlg::EnableOutputs() {
  for (const OutputKind& kind : Outputs()) {
    const size_t i = static_cast<size_t>(kind.id);
    const bool enabled = !inputPath.empty() && (kind.profile != ProfileUse::Needs || !profilePath.empty());
    EnableWindow(outputChecks[i], enabled);
    // A box that cannot be used is not ticked.
    if (!enabled) SetChecked(outputChecks[i], false);
  }
  UpdateGenerateButton();
}

LRESULT CMainDlg::OnOutputCheck(size_t index) {
  HWND check = outputChecks[index];
  const std::filesystem::path path(outputPaths[index]);
  // By the time of the click the box has its new state, so the question comes only when it was
  // just ticked. Any answer but Yes takes the tick away.
  if (IsChecked(check) && PathExists(path)) {
    const std::string text = Format(reporting.LoadText(Message::Overwrite), {PathText(path)});
    if (reporting.ShowBox(BoxKind::Question, text, reporting.GetTitle()) != kIdYes)
      SetChecked(check, false);
  }
  UpdateGenerateButton();
  return 0;
}

void CMainDlg::UpdateGenerateButton() {
  bool any = false;
  // One ticked box is enough to allow a run.
  for (HWND check : outputChecks) any = any || IsChecked(check);
  EnableWindow(generateButton, any);
  // The step and the offsets are read only for the outputs made with them.
  EnableWindow(stepEdit, !inputPath.empty() && StepUsed());
  EnableWindow(offsetsEdit, !inputPath.empty() && IsChecked(outputChecks[static_cast<size_t>(OutputId::Sides)]));
}
