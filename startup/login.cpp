#include "startup/login.h"

#include "ledger_window/main.h"
#include "store/dm.h"
#include "ui/application.h"

#include "data/field.h"

Tdenglu* denglu = nullptr;

namespace {

// A column's value as text, the way a variant converts: a Null has no text.
QString variantText(const data::Field& field)
{
    if (field.isNull())
        throw data::Error(QStringLiteral("不能进行变量转换: 类型 (%1) 到 类型 (%2)")
                              .arg(QStringLiteral("Null"), QStringLiteral("String")));
    return field.asString();
}

// A stored password equals only the same characters in the same case; a
// missing one (Null) equals nothing, not even an empty password.
bool passwordMatches(const data::Field& stored, const QString& typed)
{
    return !stored.isNull() && stored.asString() == typed;
}

}  // namespace

Tdenglu::Tdenglu(QWidget* owner) : ui::Form(owner)
{
    setupUi(this);
    registerHandler(QStringLiteral("FormCreate"), [this] { FormCreate(); });
    registerHandler(QStringLiteral("BitBtn1Click"), [this] { BitBtn1Click(); });
    registerHandler(QStringLiteral("BitBtn2Click"), [this] { BitBtn2Click(); });
    bindLayout();
}

void Tdenglu::FormCreate()
{
    data::Dataset& users = *dm2->ADOTable1;
    users.open();
    users.first();
    while (!users.eof()) {
        ComboBox1->appendItem(variantText(users.field(0)));
        users.next();
    }
    ComboBox1->setItemIndex(0);
}

void Tdenglu::BitBtn1Click()
{
    data::Dataset& users = *dm2->ADOTable1;
    const QString name = ComboBox1->currentText();
    // The lookup answers false for a name not found (and for any failure
    // inside it); only a closed table raises, which the error box shows.
    if (!users.locate(QStringLiteral("us"), data::Value(name)))
        return;
    if (passwordMatches(users.field(1), MaskEdit1->text())) {
        hide();
        auto* main = new TForm1(this);
        main->showModal();
    }
    ui::Application::instance()->terminate();
}

void Tdenglu::BitBtn2Click()
{
    ui::Application::instance()->terminate();
}
