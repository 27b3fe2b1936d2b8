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

// A further output: its box, where its path comes from, and the fields of
// the run that it sets.
struct FurtherOutput {
  int id;
  std::filesystem::path (*pathFor)(const std::filesystem::path&);
  std::filesystem::path GenerationInputs::*path;
  bool GenerationInputs::*wanted;
};

const FurtherOutput kFurther[CMainDlg::kFurtherCount] = {
    {IDC_CURVES_CHECK, CurvesPathFor, &GenerationInputs::curvesPath, &GenerationInputs::curvesWanted},
    {IDC_STATIONS_CHECK, StationsPathFor, &GenerationInputs::stationsPath,
     &GenerationInputs::stationsWanted},
    {IDC_WORKBOOK_CHECK, WorkbookPathFor, &GenerationInputs::workbookPath,
     &GenerationInputs::workbookWanted},
    {IDC_LANDXML_CHECK, LandXmlPathFor, &GenerationInputs::landXmlPath,
     &GenerationInputs::landXmlWanted},
    {IDC_DRAWING_CHECK, DrawingPathFor, &GenerationInputs::drawingPath,
     &GenerationInputs::drawingWanted},
    {IDC_PLAN_CHECK, PlanPathFor, &GenerationInputs::planPath, &GenerationInputs::planWanted},
};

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
    case IDC_AXES_CHECK:
      if (notification != BN_CLICKED) return false;
      result = OnAxesCheck();
      return true;
    case IDC_GEO_CHECK:
      if (notification != BN_CLICKED) return false;
      result = OnGeoCheck();
      return true;
  }
  for (size_t i = 0; i < kFurtherCount; ++i) {
    if (id != kFurther[i].id) continue;
    if (notification != BN_CLICKED) return false;
    result = OnFurtherCheck(i);
    return true;
  }
  return false;
}

BOOL CMainDlg::OnInitDialog() {
  kit::CenterWindow(window, GetWindow(window, GW_OWNER));
  inputPath.clear();
  axesPath.clear();
  geoPath.clear();
  for (std::wstring& path : furtherPaths) path.clear();

  HINSTANCE module = kit::appModule.GetResourceInstance();
  HANDLE big = LoadImageW(module, MAKEINTRESOURCEW(IDI_VELMARO), IMAGE_ICON,
                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  HANDLE small = LoadImageW(module, MAKEINTRESOURCEW(IDI_VELMARO), IMAGE_ICON,
                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                            LR_SHARED);
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));

  axesCheck = GetDlgItem(IDC_AXES_CHECK);
  geoCheck = GetDlgItem(IDC_GEO_CHECK);
  generateButton = GetDlgItem(IDOK);
  for (size_t i = 0; i < kFurtherCount; ++i) furtherChecks[i] = GetDlgItem(kFurther[i].id);
  stepEdit = GetDlgItem(IDC_STEP);

  SetChecked(axesCheck, false);
  SetChecked(geoCheck, false);
  EnableWindow(generateButton, FALSE);
  EnableWindow(axesCheck, FALSE);
  EnableWindow(geoCheck, FALSE);
  // The further outputs are off until the user ticks them.
  for (HWND check : furtherChecks) {
    SetChecked(check, false);
    EnableWindow(check, FALSE);
  }
  EnableWindow(stepEdit, FALSE);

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
  inputs.inputPath = std::filesystem::path(inputPath);
  inputs.axesPath = std::filesystem::path(axesPath);
  inputs.axesWanted = IsChecked(axesCheck);
  inputs.geoPath = std::filesystem::path(geoPath);
  inputs.geoWanted = IsChecked(geoCheck);
  for (size_t i = 0; i < kFurtherCount; ++i) {
    inputs.*kFurther[i].path = std::filesystem::path(furtherPaths[i]);
    inputs.*kFurther[i].wanted = IsChecked(furtherChecks[i]);
  }
  inputs.stationStep = step;
  reporting.TakeWarnings();
  const GenerationResult result = RunGeneration(inputs, reporting);
  if (result.inputOk) ShowWarnings();
  reporting.TakeWarnings();
  return 0;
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
  axesPath = inputPath + L".axes";
  geoPath = inputPath + L".geo";
  SetDlgItemTextW(window, IDC_INPUT_PATH, inputPath.c_str());
  SetDlgItemTextW(window, IDC_AXES_PATH, axesPath.c_str());
  SetDlgItemTextW(window, IDC_GEO_PATH, geoPath.c_str());
  EnableWindow(axesCheck, TRUE);
  EnableWindow(geoCheck, TRUE);
  SetChecked(axesCheck, !PathExists(std::filesystem::path(axesPath)));
  SetChecked(geoCheck, !PathExists(std::filesystem::path(geoPath)));
  // Each further output keeps the user's choice unless its file exists.
  for (size_t i = 0; i < kFurtherCount; ++i) {
    furtherPaths[i] = kFurther[i].pathFor(std::filesystem::path(inputPath)).wstring();
    EnableWindow(furtherChecks[i], TRUE);
    if (PathExists(std::filesystem::path(furtherPaths[i]))) SetChecked(furtherChecks[i], false);
  }
  EnableWindow(stepEdit, TRUE);
  UpdateGenerateButton();
  return 0;
}

LRESULT CMainDlg::OnAxesCheck() {
  OnOutputCheck(axesCheck, axesPath);
  return 0;
}

LRESULT CMainDlg::OnGeoCheck() {
  OnOutputCheck(geoCheck, geoPath);
  return 0;
}

LRESULT CMainDlg::OnFurtherCheck(size_t index) {
  OnOutputCheck(furtherChecks[index], furtherPaths[index]);
  return 0;
}

void CMainDlg::OnOutputCheck(HWND check, const std::wstring& path) {
  if (IsChecked(check) && PathExists(std::filesystem::path(path))) {
    const std::string text =
        Format(reporting.LoadText(Message::Overwrite), {PathText(std::filesystem::path(path))});
    if (reporting.ShowBox(BoxKind::Question, text, reporting.GetTitle()) != kIdYes)
      SetChecked(check, false);
  }
  UpdateGenerateButton();
}

void CMainDlg::UpdateGenerateButton() {
  bool any = IsChecked(axesCheck) || IsChecked(geoCheck);
  for (HWND check : furtherChecks) any = any || IsChecked(check);
  EnableWindow(generateButton, any);
}
