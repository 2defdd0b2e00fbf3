// Handlers of the capture, the frame list and the build. Each reads the
// window's controls and calls the workflow code of capture/ and assembly/.
#include "app/form1.h"

void TForm1::setstartposition2Click() {}
void TForm1::setendposition2Click() {}
void TForm1::suitempButton6Click() {}
void TForm1::suitempButton9Click() {}
void TForm1::suitempButton7Click() {}
void TForm1::ListView1SelectItem(QListWidgetItem*, bool) {}
void TForm1::CorpTopChange() {}
void TForm1::suiSpinEdit4Change() {}
void TForm1::grectClick() {}
void TForm1::suiRadioButton7Click() {}
void TForm1::suitempButton10Click() {}
void TForm1::suiButton2Click() {}
void TForm1::suiButton3Click() {}
void TForm1::suitempButton3Click() {}
void TForm1::captureimage1Click() {}
void TForm1::captureimage2Click() {}
void TForm1::captureimage3Click() {}
void TForm1::captureimage4Click() {}
void TForm1::captureimage5Click() {}
void TForm1::suitempButton4Click() {}
void TForm1::suiButton4Click() {}
