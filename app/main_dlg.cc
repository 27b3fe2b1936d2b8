#include "app/main_dlg.h"

#include <filesystem>

#include "app/about_dlg.h"
#include "app/generation.h"
#include "app/messages.h"
#include "kit/file_dialog.h"
#include "kit/module.h"
#include "kit/window.h"
#include "base/files.h"
#include "res/resource.h"

namespace {

bool IsChecked(HWND check) { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND check, bool checked) {
  SendMessageW(check, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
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
  return false;
}

BOOL CMainDlg::OnInitDialog() {
  kit::CenterWindow(window, GetWindow(window, GW_OWNER));
  inputPath.clear();
  axesPath.clear();
  geoPath.clear();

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

  SetChecked(axesCheck, false);
  SetChecked(geoCheck, false);
  EnableWindow(generateButton, FALSE);
  EnableWindow(axesCheck, FALSE);
  EnableWindow(geoCheck, FALSE);

  reporting.Attach(window);
  return TRUE;
}

LRESULT CMainDlg::OnAppAbout() {
  CAboutDlg about;
  about.DoModal(GetActiveWindow());
  return 0;
}

LRESULT CMainDlg::OnGenerate() {
  GenerationInputs inputs;
  inputs.inputPath = std::filesystem::path(inputPath);
  inputs.axesPath = std::filesystem::path(axesPath);
  inputs.axesWanted = IsChecked(axesCheck);
  inputs.geoPath = std::filesystem::path(geoPath);
  inputs.geoWanted = IsChecked(geoCheck);
  RunGeneration(inputs, reporting);
  return 0;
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
  EnableWindow(generateButton, IsChecked(axesCheck) || IsChecked(geoCheck));
}
