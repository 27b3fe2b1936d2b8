// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_dlg.h"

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

bool IsChecked(HWND check) { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND check, bool checked) {
  SendMessageW(check, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The outputs whose paths the dialog shows, each in its edit.
const std::pair<OutputId, int> kPathEdits[] = {{OutputId::Axes, IDC_AXES_PATH}, {OutputId::Geopak, IDC_GEO_PATH}};

// The typed text without the blanks around it, which an edit box easily
// gets.
std::string WithoutBlanks(const std::string& typed) {
  const size_t first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return typed.substr(first, typed.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

CMainDlg::CMainDlg() : kit::CDialogImpl(IDD_MAINDLG) {}

CMainDlg::~CMainDlg() = default;

bool CMainDlg::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message == WM_INITDIALOG) {
    result = OnInitDialog();
    return true;
  }
  if (message != WM_COMMAND) return false;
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
  EnableWindow(generateButton, FALSE);
  // Every box is off and disabled until a Browse.
  for (size_t i = 0; i < kOutputCount; ++i) {
    outputChecks[i] = GetDlgItem(IDC_OUTPUT_BOX + static_cast<int>(i));
    SetWindowTextW(outputChecks[i], kit::Widen(Outputs()[i].boxText).c_str());
    SetChecked(outputChecks[i], false);
    EnableWindow(outputChecks[i], FALSE);
  }
  SetWindowTextW(stepEdit, kit::Widen(StationStepText(kDefaultStationStep)).c_str());
  EnableWindow(stepEdit, FALSE);
  SetWindowTextW(offsetsEdit, kit::Widen(kDefaultSideOffsets).c_str());
  EnableWindow(offsetsEdit, FALSE);

  reporting.Attach(window);
  return TRUE;
}

LRESULT CMainDlg::OnAppAbout() {
  CAboutDlg about;
  about.DoModal(GetActiveWindow());
  return 0;
}

LRESULT CMainDlg::OnGenerate() {
  // A step that is not a length writes nothing.
  const std::string stepText = kit::Narrow(kit::GetWindowTextWhole(stepEdit));
  double step = 0;
  if (StationStepFromText(WithoutBlanks(stepText), step)) {
    // The box names the step as it was typed.
    ShowError(reporting, Error{Message::BadStationStep, 0, 0, {}, {stepText}}, ErrorCaption(reporting));
    return 0;
  }
  GenerationInputs inputs;
  inputs.Input(InputId::Points) = std::filesystem::path(inputPath);
  inputs.Input(InputId::Profile) = std::filesystem::path(profilePath);
  for (size_t i = 0; i < kOutputCount; ++i)
    inputs.outputs[i] = {std::filesystem::path(outputPaths[i]), IsChecked(outputChecks[i])};
  inputs.stationStep = step;
  if (!ReadSetOut(inputs)) return 0;
  reporting.TakeWarnings();
  reporting.TakeFailures();
  const GenerationResult result = RunGeneration(inputs, reporting);
  ShowFailures();
  if (result.inputOk) ShowWarnings();
  reporting.TakeWarnings();
  return 0;
}

void CMainDlg::ShowFailures() {
  const std::vector<std::string> failures = reporting.TakeFailures();
  if (failures.empty()) return;
  std::string text;
  for (const std::string& failure : failures) text += (text.empty() ? "" : "\n") + failure;
  reporting.ShowBox(BoxKind::Error, text, ErrorCaption(reporting));
}

bool CMainDlg::ReadSetOut(GenerationInputs& inputs) {
  if (inputs.Output(OutputId::Sides).wanted) {
    const std::string typed = kit::Narrow(kit::GetWindowTextWhole(offsetsEdit));
    if (const std::optional<Error> error = SideOffsetsFromText(typed, inputs.sideOffsets)) {
      ShowError(reporting, *error, ErrorCaption(reporting));
      return false;
    }
  }
  if (inputs.Output(OutputId::Located).wanted) {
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
  inputPath = dialog.path;
  SetDlgItemTextW(window, IDC_INPUT_PATH, inputPath.c_str());
  // An output on by default is ticked unless its file exists; another
  // keeps the user's choice unless its file exists.
  for (const OutputKind& kind : Outputs()) {
    const size_t i = static_cast<size_t>(kind.id);
    outputPaths[i] = OutputPath(kind.id, std::filesystem::path(inputPath)).wstring();
    const bool exists = PathExists(std::filesystem::path(outputPaths[i]));
    if (kind.onByDefault || exists) SetChecked(outputChecks[i], !exists);
  }
  for (const auto& [id, edit] : kPathEdits)
    SetDlgItemTextW(window, edit, outputPaths[static_cast<size_t>(id)].c_str());
  EnableWindow(stepEdit, TRUE);
  EnableWindow(offsetsEdit, TRUE);
  EnableOutputs();
  return 0;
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
  for (HWND check : outputChecks) any = any || IsChecked(check);
  EnableWindow(generateButton, any);
}
