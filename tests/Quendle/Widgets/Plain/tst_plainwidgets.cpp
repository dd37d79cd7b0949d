// The plain widgets (date and time, image, rectangle, text): defaults, property lists, attribute
// loading, the Qt properties their views read, visibility rules and change signals.

#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Plain/DateTimeWidget.h"
#include "Quendle/Widgets/Plain/ImageWidget.h"
#include "Quendle/Widgets/Plain/RectangleWidget.h"
#include "Quendle/Widgets/Plain/TextWidget.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

// Collects the display names in the order AllProperties returns them, so a comparison against an
// expected list checks the order as well as the set of names.
QStringList Names(const cWidget& widget)
{
    QStringList names;
    for (cProperty* property : widget.AllProperties())
        names.append(property->name());
    return names;
}

// The base's eight properties come first in every widget.
const QStringList kBaseNames { "X", "Y", "Width", "Height", "Z", "Content Size Mode", "PixelAspect", "PositionLock" };

// A small PNG, as the configuration carries it.
QByteArray PngBase64()
{
    // A 4 by 4 red image is encoded as PNG into memory and then as base64, so it can sit as text
    // inside a Resource element; both resources in init carry the same bytes.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before save is called, or nothing is written and the
    // returned text is empty.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

} // namespace

// Qt Test runs init before and cleanup after every test function, and again for every data row, so
// each case starts with a new application and a configuration that holds only the two images.
class tst_PlainWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dateTimeDefaults();
    void dateTimeAttributes_data();
    void dateTimeAttributes();
    void dateTimeSignals_data();
    void dateTimeSignals();
    void dateTimeIndexOutsideTables();

    void imageDefaults();
    void imageAttributes_data();
    void imageAttributes();
    void imageFollowsItsResource();

    void rectangleDefaults();
    void rectangleAttributes_data();
    void rectangleAttributes();
    void rectangleSignals();

    void textDefaults();
    void textAttributes_data();
    void textAttributes();
    void textIndexOutsideAlignments();
    void longTextsAreCut_data();
    void longTextsAreCut();

    void writtenAttributesReadBack();
    void neverDisabledByGoingOnAndOffLine();
    void propertiesBeforeTheirObjects_data();
    void propertiesBeforeTheirObjects();

private:
    // Owned separately so cleanup can choose the order of destruction; the configuration is built
    // with a pointer to this application.
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_PlainWidgets::init()
{
    mApplication = std::make_unique<cTestApplication>();
    // Built after the application because it is handed the application's pointer.
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    // Image 1 is recolourable, image 2 is not.
    QVERIFY(mConfig->ReadDocument(
        "<QuendleConfig><Resources>"
        "<Resource id=\"1\" type=\"image\" name=\"tint\" subtype=\"png\" recolourableColour=\"#ff0000\">"
        + PngBase64()
        + "</Resource>"
          "<Resource id=\"2\" type=\"image\" name=\"plain\" subtype=\"png\">"
        + PngBase64() + "</Resource></Resources></QuendleConfig>"));
    // The image rows depend on this split: only resource 1 carries recolourableColour, so only it
    // may show the Colour property.
    QVERIFY(mConfig->isImageRecolourable("1"));
    QVERIFY(!mConfig->isImageRecolourable("2"));
}

void tst_PlainWidgets::cleanup()
{
    // The configuration goes first, since it holds a pointer to the application reset on the next
    // line.
    mConfig.reset();
    mApplication.reset();
}

void tst_PlainWidgets::dateTimeDefaults()
{
    // With nothing loaded, the face is digital and the date format is not custom; the visibility
    // checks at the end follow from those two defaults.
    cDateTimeWidget widget(7, nullptr);
    QCOMPARE(widget.Type(), QStringLiteral("datetime"));
    QCOMPARE(widget.property("type").toString(), QStringLiteral("datetime"));
    // Eleven widget properties follow the eight base ones, in this exact order.
    QCOMPARE(Names(widget),
        (kBaseNames
            + QStringList { "Face Format", "Digital Time", "Analogue Time", "Date Format", "Custom Date Format", "Font",
                "Colour", "Background Colour", "Show Border", "Border Colour", "Radius" }));
    QCOMPARE(widget.property("faceFormat").toString(), QStringLiteral("digital"));
    QCOMPARE(widget.property("timeFormat").toString(), QStringLiteral("hh:mm:ss"));
    QCOMPARE(widget.property("dateFormat").toString(), QStringLiteral("dd.MM"));
    QCOMPARE(widget.property("font").toString(), QStringLiteral("lato"));
    QCOMPARE(widget.property("colour").toString(), QStringLiteral("#000000"));
    QCOMPARE(widget.property("backgroundColour").toString(), QStringLiteral("#ffffff"));
    QCOMPARE(widget.property("borderColour").toString(), QStringLiteral("#000000"));
    QCOMPARE(widget.property("showBorder").toBool(), true);
    QCOMPARE(widget.property("cornerRadius").toFloat(), 0.0f);
    // This default differs from the dateFormat property ("dd.MM") because the custom text only
    // becomes the date format once "custom" is chosen.
    QCOMPARE(widget.customDateFormatString(), QStringLiteral("dd/MM/yy"));
    // Custom Date Format is hidden while the date choice is not custom, and Analogue Time is
    // hidden while the face is digital.
    QVERIFY(!widget.CustomDateFormatProperty()->visible());
    QVERIFY(!widget.AnalogueTimeProperty()->visible());
    QVERIFY(widget.DigitalTimeProperty()->visible());
    QVERIFY(widget.RadiusProperty()->visible());
    QVERIFY(widget.BorderColourProperty()->visible());
    QVERIFY(!widget.disabled());
}

void tst_PlainWidgets::dateTimeAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    // Visible: Digital Time, Analogue Time, Radius, Border Colour, Custom Date Format.
    QTest::addColumn<QString>("visible");
    QTest::addColumn<bool>("border");

    // Attributes as written; the face, time and date formats and the visible properties read back.
    const struct {
        const char* name;
        const char* attributes;
        const char* face;
        const char* time;
        const char* date;
        // Letters from D, A, R, B and C in that fixed order, matching the order in which
        // dateTimeAttributes builds its string. For example, "AB" means that on an analogue face
        // the radius and the digital time are hidden.
        const char* visible;
        bool border;
    } rows[] = {
        { "none", "", "digital", "hh:mm:ss", "dd.MM", "DRB", true },
        { "digital without seconds", "digitalTimeFormat=\"hh:mm\"", "digital", "hh:mm", "dd.MM", "DRB", true },
        { "analogue without second hand", "faceFormat=\"analogue\" analogueTimeFormat=\"hh:mm\"", "analogue", "hh:mm",
            "dd.MM", "AB", true },
        { "analogue face ignores the digital format", "faceFormat=\"analogue\" digitalTimeFormat=\"h:mm:ss:a\"",
            "analogue", "hh:mm:ss", "dd.MM", "AB", true },
        { "twelve hour", "digitalTimeFormat=\"h:mm:a\"", "digital", "h:mm:a", "dd.MM", "DRB", true },
        { "date only", "faceFormat=\"date\" dateFormat=\"dddd, MMMM d, yyyy\"", "date", "hh:mm:ss",
            "dddd, MMMM d, yyyy", "RB", true },
        { "custom date", "dateFormat=\"custom\" customDateFormat=\"dd.MM.yyyy\"", "digital", "hh:mm:ss", "dd.MM.yyyy",
            "DRBC", true },
        { "custom text before the choice", "customDateFormat=\"yy\" dateFormat=\"custom\"", "digital", "hh:mm:ss", "yy",
            "DRBC", true },
        { "hidden date", "dateFormat=\"hidden\"", "digital", "hh:mm:ss", "hidden", "DRB", true },
        { "no border hides its colour", "showBorder=\"no\"", "digital", "hh:mm:ss", "dd.MM", "DR", false },
        { "No with a capital is not no", "showBorder=\"No\"", "digital", "hh:mm:ss", "dd.MM", "DRB", true },
        { "unknown codes select the first entries",
            "faceFormat=\"Analogue\" digitalTimeFormat=\"HH:mm\" dateFormat=\"yyyy\"", "digital", "hh:mm:ss", "dd.MM",
            "DRB", true },
    };
    // The row's name becomes the data tag shown when a row fails.
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.attributes << row.face << row.time << row.date << row.visible << row.border;
}

void tst_PlainWidgets::dateTimeAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, face);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QFETCH(QString, visible);
    QFETCH(bool, border);

    // Every row starts from a new widget, so each expected value is measured against the defaults
    // and not against an earlier row.
    cDateTimeWidget widget(3, nullptr);
    // Load has to report success, or the row fails before any value is read.
    QVERIFY(WidgetTest::Load(widget, WidgetTest::Element(widget, attributes)));
    QCOMPARE(widget.property("faceFormat").toString(), face);
    QCOMPARE(widget.property("timeFormat").toString(), time);
    QCOMPARE(widget.property("dateFormat").toString(), date);
    QCOMPARE(widget.property("showBorder").toBool(), border);
    // The letters are appended in the same D, A, R, B, C order as the visible column. For example,
    // a custom date on a digital face with a border gives "DRBC".
    QString shown;
    if (widget.DigitalTimeProperty()->visible())
        shown += 'D';
    if (widget.AnalogueTimeProperty()->visible())
        shown += 'A';
    if (widget.RadiusProperty()->visible())
        shown += 'R';
    if (widget.BorderColourProperty()->visible())
        shown += 'B';
    if (widget.CustomDateFormatProperty()->visible())
        shown += 'C';
    QCOMPARE(shown, visible);
}

// The expected names are written in alphabetical order, whatever order the attributes appear in.
// The colours row writes colour first yet lists backgroundColourChanged first.
void tst_PlainWidgets::dateTimeSignals_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QStringList>("emitted");

    // Both defaults are hh:mm:ss, yet switching the face to analogue also announces
    // timeFormatChanged.
    QTest::newRow("face") << "faceFormat=\"analogue\"" << QStringList { "faceFormatChanged", "timeFormatChanged" };
    // Setting the value the widget already holds emits nothing.
    QTest::newRow("same face") << "faceFormat=\"digital\"" << QStringList();
    QTest::newRow("digital time") << "digitalTimeFormat=\"hh:mm\"" << QStringList { "timeFormatChanged" };
    QTest::newRow("analogue time") << "analogueTimeFormat=\"hh:mm\"" << QStringList { "timeFormatChanged" };
    QTest::newRow("date") << "dateFormat=\"MM.dd\"" << QStringList { "selectedDateFormatChanged" };
    // Changing the custom text announces the selected date format even though "custom" is not
    // chosen in this row.
    QTest::newRow("custom date text") << "customDateFormat=\"yyyy\"" << QStringList { "selectedDateFormatChanged" };
    QTest::newRow("border") << "showBorder=\"no\"" << QStringList { "showBorderChanged" };
    QTest::newRow("font") << "textFont=\"exo2\"" << QStringList { "fontChanged" };
    QTest::newRow("colours") << "colour=\"red\" backgroundColour=\"blue\" borderColour=\"#123456\""
                             << QStringList { "backgroundColourChanged", "borderColourChanged", "colourChanged" };
    // A colour that QColor cannot parse leaves the old value, so no signal fires.
    QTest::newRow("colour Qt cannot read") << "colour=\"nocolour\"" << QStringList();
    QTest::newRow("radius") << "radius=\"0.5\"" << QStringList { "cornerRadiusChanged" };
}

void tst_PlainWidgets::dateTimeSignals()
{
    QFETCH(QString, attributes);
    QFETCH(QStringList, emitted);

    cDateTimeWidget widget(3, nullptr);
    // The counter is attached before loading, so signals emitted while the attributes are read are
    // counted.
    WidgetTest::cSignalCounter counter(&widget);
    QVERIFY(WidgetTest::Load(widget, WidgetTest::Element(widget, attributes)));
    QCOMPARE(counter.Emitted(), emitted);
}

void tst_PlainWidgets::dateTimeIndexOutsideTables()
{
    // QML may write any number into a combo's value; no code is taken from outside a table.
    cDateTimeWidget widget(3, nullptr);
    // Every index here lies outside its table: the face table is indexed with 7, the date table
    // with -1, the border choice with 2, and the analogue times with 40.
    widget.FaceFormatProperty()->setValue(7);
    widget.DateFormatProperty()->setValue(-1);
    widget.ShowBorderProperty()->setValue(2);
    widget.AnalogueTimeProperty()->setValue(40);
    // An index outside a table yields an empty string rather than some neighbouring entry.
    QCOMPARE(widget.faceFormat(), QString());
    QCOMPARE(widget.timeFormat(), QString());
    QCOMPARE(widget.dateFormat(), QString());
    QCOMPARE(widget.getSelectedDateFormat(), QString());
    // Index 2 on the border choice reads as false, not as true.
    QCOMPARE(widget.showBorder(), false);
    // A face outside the table leaves the time properties as they were.
    QVERIFY(widget.DigitalTimeProperty()->visible());
    QVERIFY(widget.BorderColourProperty()->visible());
}

void tst_PlainWidgets::imageDefaults()
{
    // The image widget takes the configuration so it can look its identifier up among the
    // resources.
    cImageWidget widget(4, nullptr, *mConfig);
    QCOMPARE(widget.Type(), QStringLiteral("image"));
    QCOMPARE(Names(widget), (kBaseNames + QStringList { "Image", "Colour", "Opacity" }));
    // "_default" is the identifier used when no resourceId has been read.
    QCOMPARE(widget.property("imageIdentifier").toString(), QStringLiteral("_default"));
    QCOMPARE(widget.property("colour").toString(), QStringLiteral("#d7d6d5"));
    QCOMPARE(widget.property("opacity").toFloat(), 1.0f);
    // "_default" is not recolourable in a configuration without such an image.
    QVERIFY(!widget.ColourProperty()->visible());
    // Only the default identifier is listed, even though the configuration holds images 1 and 2.
    QCOMPARE(widget.ImageIdentifiers(), QStringList { "_default" });
}

void tst_PlainWidgets::imageAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<float>("opacity");
    QTest::addColumn<bool>("colourShown");

    // Attributes as written; the image id, colour and opacity read back and whether the colour is shown.
    const struct {
        const char* name;
        const char* attributes;
        const char* id;
        const char* colour;
        float opacity;
        bool colourShown;
    } rows[] = {
        { "recolourable resource", "resourceId=\"1\" colour=\"#00ff00\" opacity=\"50\"", "1", "#00ff00", 0.5f, true },
        { "plain resource", "resourceId=\"2\"", "2", "#d7d6d5", 1.0f, false },
        { "built-in image", "resourceId=\"default_knob_0\"", "default_knob_0", "#d7d6d5", 1.0f, true },
        { "built-in image never tinted", "resourceId=\"default_btn_off_0\"", "default_btn_off_0", "#d7d6d5", 1.0f,
            false },
        { "missing resource", "resourceId=\"99\"", "99", "#d7d6d5", 1.0f, false },
        { "opacity not a number makes it invisible", "opacity=\"abc\"", "_default", "#d7d6d5", 0.0f, false },
        // Held as every number read from a layout is, to one step beyond its range of 0 to 100.
        { "opacity above the range held", "opacity=\"250\"", "_default", "#d7d6d5", 1.01f, false },
        { "opacity below the range held", "opacity=\"-2147483648\"", "_default", "#d7d6d5", -0.01f, false },
        { "colour with alpha", "colour=\"#80ff0000\"", "_default", "#80ff0000", 1.0f, false },
        { "colour Qt cannot read", "colour=\"reddish\"", "_default", "#d7d6d5", 1.0f, false },
    };
    // Each row is tagged with its name.
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.attributes << row.id << row.colour << row.opacity << row.colourShown;
}

void tst_PlainWidgets::imageAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, id);
    QFETCH(QString, colour);
    QFETCH(float, opacity);
    QFETCH(bool, colourShown);

    // Loaded with the shared configuration, where only resource 1 and "default_knob_0" among these
    // identifiers show the colour.
    cImageWidget widget(4, nullptr, *mConfig);
    QVERIFY(WidgetTest::Load(widget, WidgetTest::Element(widget, attributes)));
    QCOMPARE(widget.property("imageIdentifier").toString(), id);
    QCOMPARE(widget.property("colour").toString(), colour);
    // QCOMPARE on floats allows a small relative difference, which is what lets 1.01f and -0.01f
    // match values computed by a division by 100.
    QCOMPARE(widget.property("opacity").toFloat(), opacity);
    // Colour is shown only for an image that can be recoloured.
    QCOMPARE(widget.ColourProperty()->visible(), colourShown);
}

void tst_PlainWidgets::imageFollowsItsResource()
{
    // The widget is first pointed at resource 2, which cannot be recoloured.
    cImageWidget widget(4, nullptr, *mConfig);
    QVERIFY(WidgetTest::Load(widget, WidgetTest::Element(widget, "resourceId=\"2\"")));
    // Created after loading, so only the signals from the steps below are counted.
    WidgetTest::cSignalCounter counter(&widget);

    // A change to another resource does not concern this widget, so nothing is emitted.
    Q_EMIT mConfig->ResourceChanged("1");
    QCOMPARE(counter.Emitted(), QStringList());
    // A change to the widget's own resource makes it announce a new image while its identifier
    // stays the same.
    Q_EMIT mConfig->ResourceChanged("2");
    QCOMPARE(counter.Emitted(), QStringList { "imageChanged" });

    // Setting the identifier through the property object reaches the widget, and because resource
    // 1 is recolourable the Colour property appears.
    widget.ImageProperty()->setStringValue("1");
    QCOMPARE(counter.Emitted(), (QStringList { "imageChanged", "imageIdentifierChanged" }));
    QVERIFY(widget.ColourProperty()->visible());

    // The identifier is replaced only when it equals the first argument: here 1 becomes
    // default_knob_0.
    widget.ReplaceImageId("1", "default_knob_0");
    QCOMPARE(widget.imageIdentifier(), QStringLiteral("default_knob_0"));
    // The current identifier is now default_knob_0, not "1", so this call leaves it as it is.
    widget.ReplaceImageId("1", "2");
    QCOMPARE(widget.imageIdentifier(), QStringLiteral("default_knob_0"));
}

void tst_PlainWidgets::rectangleDefaults()
{
    // The rectangle's type key is "rect", not the class name.
    cRectangleWidget widget(5, nullptr);
    QCOMPARE(widget.Type(), QStringLiteral("rect"));
    QCOMPARE(Names(widget),
        (kBaseNames
            + QStringList { "Radius", "Colour", "Colour Mode", "Gradient Style", "Gradient Start", "Gradient End" }));
    QCOMPARE(widget.property("colour").toString(), QStringLiteral("#000000"));
    QCOMPARE(widget.property("cornerRadius").toFloat(), 0.0f);
    QCOMPARE(widget.property("useGradient").toBool(), false);
    // Top-to-bottom is the default direction even while the gradient is off.
    QCOMPARE(widget.property("gradientTopToBottom").toBool(), true);
    QCOMPARE(widget.property("gradientColourStart").toString(), QStringLiteral("#000000"));
    QCOMPARE(widget.property("gradientColourEnd").toString(), QStringLiteral("#000000"));
    // In solid mode only the single colour is offered, and the three gradient properties stay
    // hidden until the gradient is switched on.
    QVERIFY(widget.ColourProperty()->visible());
    QVERIFY(!widget.GradientStyleProperty()->visible());
    QVERIFY(!widget.GradientStartProperty()->visible());
    QVERIFY(!widget.GradientEndProperty()->visible());
}

void tst_PlainWidgets::rectangleAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<bool>("topToBottom");
    QTest::addColumn<float>("radius");

    // Only the exact code "solid" turns the gradient off, so "Solid" and "x" both switch it on.
    // Among gradient directions only "t-b" means top to bottom. A radius that is not a number, or
    // not finite, falls back to 0.
    QTest::newRow("solid") << "colourMode=\"solid\"" << false << true << 0.0f;
    QTest::newRow("Solid with a capital is gradient") << "colourMode=\"Solid\"" << true << true << 0.0f;
    QTest::newRow("gradient left to right") << "colourMode=\"gradient\" gradientMode=\"l-r\"" << true << false << 0.0f;
    QTest::newRow("anything but t-b is left to right")
        << "colourMode=\"x\" gradientMode=\"T-B\"" << true << false << 0.0f;
    QTest::newRow("top to bottom") << "colourMode=\"gradient\" gradientMode=\"t-b\"" << true << true << 0.0f;
    QTest::newRow("radius") << "radius=\"0.125\"" << false << true << 0.125f;
    QTest::newRow("radius not a number") << "radius=\"wide\"" << false << true << 0.0f;
    QTest::newRow("radius not finite") << "radius=\"inf\"" << false << true << 0.0f;
    // The range is the editor's: a layout's radius is kept as it is.
    QTest::newRow("radius beyond the editor's range") << "radius=\"1.5\"" << false << true << 1.5f;
    // Negative radii are kept as read, in the same way as 1.5 above.
    QTest::newRow("radius below the editor's range") << "radius=\"-0.25\"" << false << true << -0.25f;
}

void tst_PlainWidgets::rectangleAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(bool, gradient);
    QFETCH(bool, topToBottom);
    QFETCH(float, radius);

    cRectangleWidget widget(5, nullptr);
    // The same three colours are appended to every row, so they are checked in both modes. "red"
    // reads back as #ff0000, and #40ffffff keeps its alpha.
    QVERIFY(WidgetTest::Load(widget,
        WidgetTest::Element(
            widget, attributes + " colour=\"#102030\" gradientStartColour=\"red\" gradientEndColour=\"#40ffffff\"")));
    QCOMPARE(widget.property("useGradient").toBool(), gradient);
    QCOMPARE(widget.property("gradientTopToBottom").toBool(), topToBottom);
    QCOMPARE(widget.property("cornerRadius").toFloat(), radius);
    QCOMPARE(widget.property("colour").toString(), QStringLiteral("#102030"));
    QCOMPARE(widget.property("gradientColourStart").toString(), QStringLiteral("#ff0000"));
    QCOMPARE(widget.property("gradientColourEnd").toString(), QStringLiteral("#40ffffff"));
    // Colour is visible exactly when the gradient is off, and the three gradient properties
    // exactly when it is on.
    QCOMPARE(widget.ColourProperty()->visible(), !gradient);
    QCOMPARE(widget.GradientStyleProperty()->visible(), gradient);
    QCOMPARE(widget.GradientStartProperty()->visible(), gradient);
    QCOMPARE(widget.GradientEndProperty()->visible(), gradient);
}

void tst_PlainWidgets::rectangleSignals()
{
    cRectangleWidget widget(5, nullptr);
    WidgetTest::cSignalCounter counter(&widget);
    // Index 1 on Colour Mode switches the gradient on, which also reveals the gradient properties.
    widget.ColourModeProperty()->setIntValue(1);
    QCOMPARE(counter.Emitted(), QStringList { "useGradientChanged" });
    QVERIFY(widget.GradientStartProperty()->visible());
    // This element has no colourMode, which the attribute rows read as solid, so the gradient
    // switched on above is off again after the load. With "l-r", the direction also leaves its
    // top-to-bottom default.
    QVERIFY(WidgetTest::Load(widget,
        WidgetTest::Element(widget,
            "gradientMode=\"l-r\" gradientStartColour=\"red\" gradientEndColour=\"blue\" colour=\"white\" "
            "radius=\"0.5\"")));
    QCOMPARE(counter.Emitted(),
        (QStringList { "colourChanged", "cornerRadiusChanged", "gradientColourEndChanged", "gradientColourStartChanged",
            "gradientTopToBottomChanged", "useGradientChanged" }));
}

void tst_PlainWidgets::textDefaults()
{
    // The constructor leaves the widget with placeholder text "Text...".
    cTextWidget widget(6, nullptr);
    QCOMPARE(widget.Type(), QStringLiteral("text"));
    QCOMPARE(Names(widget),
        (kBaseNames + QStringList { "Radius", "Text", "Align", "Font", "Text Colour", "Background Colour" }));
    QCOMPARE(widget.property("text").toString(), QStringLiteral("Text..."));
    QCOMPARE(widget.property("textColour").toString(), QStringLiteral("#000000"));
    // The default background has zero alpha: white, but fully transparent.
    QCOMPARE(widget.property("backgroundColour").toString(), QStringLiteral("#00ffffff"));
    QCOMPARE(widget.property("cornerRadius").toFloat(), 0.0f);
    // Qt::AlignLeft is 1, the same value the attribute rows expect when the alignment is absent.
    QCOMPARE(widget.property("textAlignment").toInt(), int(Qt::AlignLeft));
    QCOMPARE(widget.property("textFont").toString(), QStringLiteral("lato"));
    // The text is offered as a block of text rather than a single line, so line breaks survive
    // editing.
    QCOMPARE(widget.TextProperty()->type(), cProperty::TextBlock);
}

// Rows: the widget's type key, the text attribute's value, and what the widget hands its view.
void tst_PlainWidgets::longTextsAreCut_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    // The bound is counted in UTF-16 units, as QString lengths are.
    const int textLength = cTextWidget::kMaxTextLength;
    const QString fitting(textLength, QLatin1Char('w'));
    QTest::newRow("text at the bound") << "text" << fitting << fitting;
    // 409,600 characters come back as the first kMaxTextLength of them.
    QTest::newRow("400 KB unbroken") << "text" << QString(400 * 1024, QLatin1Char('w')) << fitting;
    const QString pair = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // one character, two UTF-16 units
    // The bound minus one units plus a two-unit character would be one unit over the bound; the
    // whole character is dropped rather than split, so the result is one unit short of the bound.
    QTest::newRow("no half character") << "text" << QString(textLength - 1, QLatin1Char('w')) + pair
                                       << QString(textLength - 1, QLatin1Char('w'));
    // The custom date format has its own bound, separate from the text widget's.
    const int formatLength = cDateTimeWidget::kMaxCustomDateFormatLength;
    QTest::newRow("custom date format of 1 MB")
        << "datetime" << QString(1024 * 1024, QLatin1Char('d')) << QString(formatLength, QLatin1Char('d'));
}

void tst_PlainWidgets::longTextsAreCut()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, shown);

    std::unique_ptr<cWidget> widget;
    QString attributes;
    // Any other type key falls through to the date and time widget.
    if (type == cTextWidget::TypeKey()) {
        widget = std::make_unique<cTextWidget>(1, nullptr);
        // The values hold only plain letters and one emoji, so nothing needs escaping before it
        // goes into the attribute.
        attributes = QStringLiteral("text=\"%1\"").arg(value);
    } else {
        widget = std::make_unique<cDateTimeWidget>(1, nullptr);
        attributes = QStringLiteral("dateFormat=\"custom\" customDateFormat=\"%1\"").arg(value);
    }
    QVERIFY(WidgetTest::Load(*widget, WidgetTest::Element(*widget, attributes)));
    // The date format is read through dateFormat because choosing "custom" makes that property
    // return the custom text.
    const char* property = type == cTextWidget::TypeKey() ? "text" : "dateFormat";
    QCOMPARE(widget->property(property).toString(), shown);
}

void tst_PlainWidgets::textAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QStringList>("emitted");

    // Left is the default, so "absent", "left" and the unknown "RIGHT" all read 1 and emit
    // nothing; right reads 2 and center reads 4, which are Qt::AlignRight and Qt::AlignHCenter.
    QTest::newRow("absent") << "" << 1 << QStringList();
    QTest::newRow("left") << "textAlignment=\"left\"" << 1 << QStringList();
    QTest::newRow("right") << "textAlignment=\"right\"" << 2 << QStringList { "textAlignmentChanged" };
    QTest::newRow("center") << "textAlignment=\"center\"" << 4 << QStringList { "textAlignmentChanged" };
    QTest::newRow("unknown code selects left") << "textAlignment=\"RIGHT\"" << 1 << QStringList();
    // &#10; is an XML character reference for a newline, so the widget receives two lines.
    QTest::newRow("every attribute")
        << "text=\"Line one&#10;Line two\" textColour=\"white\" textFont=\"exo2\" backgroundColour=\"#80000000\" "
           "radius=\"0.2\" textAlignment=\"right\""
        << 2
        << QStringList { "backgroundColourChanged", "cornerRadiusChanged", "textAlignmentChanged", "textChanged",
               "textColourChanged", "textFontChanged" };
}

void tst_PlainWidgets::textAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(int, alignment);
    QFETCH(QStringList, emitted);

    // The counter is attached before loading, as in dateTimeSignals.
    cTextWidget widget(6, nullptr);
    WidgetTest::cSignalCounter counter(&widget);
    QVERIFY(WidgetTest::Load(widget, WidgetTest::Element(widget, attributes)));
    QCOMPARE(widget.property("textAlignment").toInt(), alignment);
    QCOMPARE(counter.Emitted(), emitted);
    // Only the "every attribute" row contains "text="; "textAlignment=" does not, so the other
    // rows skip these checks.
    if (attributes.contains("text=")) {
        QCOMPARE(widget.text(), QStringLiteral("Line one\nLine two"));
        // "white" is stored in its #rrggbb form.
        QCOMPARE(widget.textColour(), QStringLiteral("#ffffff"));
        QCOMPARE(widget.textFont(), QStringLiteral("exo2"));
        QCOMPARE(widget.backgroundColour(), QStringLiteral("#80000000"));
        QCOMPARE(widget.cornerRadius(), 0.2f);
    }
}

void tst_PlainWidgets::textIndexOutsideAlignments()
{
    cTextWidget widget(6, nullptr);
    // Index 3 is past the last alignment and reads as Qt::AlignHCenter (4), not as left.
    widget.AlignProperty()->setValue(3);
    QCOMPARE(widget.textAlignment(), int(Qt::AlignHCenter));
    // A negative index gives the same centre alignment.
    widget.AlignProperty()->setValue(-2);
    QCOMPARE(widget.textAlignment(), int(Qt::AlignHCenter));
}

void tst_PlainWidgets::writtenAttributesReadBack()
{
    // The editor writes what the runner reads: each widget, loaded, written and loaded again into
    // a new widget, gives the same properties.
    const QList<std::function<cWidget*()>> makers {
        [] { return new cDateTimeWidget(3, nullptr); },
        [this] { return new cImageWidget(3, nullptr, *mConfig); },
        [] { return new cRectangleWidget(3, nullptr); },
        [] { return new cTextWidget(3, nullptr); },
    };
    // Paired by position with makers: entry i holds the attributes for the widget that maker i
    // builds.
    const QStringList attributes {
        "faceFormat=\"analogue\" analogueTimeFormat=\"hh:mm\" dateFormat=\"custom\" customDateFormat=\"d M\" "
        "showBorder=\"no\" textFont=\"exo2\" colour=\"red\" radius=\"0.3\"",
        "resourceId=\"1\" colour=\"#80ff0000\" opacity=\"40\"",
        "colourMode=\"gradient\" gradientMode=\"l-r\" gradientStartColour=\"red\" radius=\"0.1\"",
        "text=\"A &amp; B\" textAlignment=\"center\" backgroundColour=\"#10203040\" radius=\"0.05\"",
    };
    for (int i = 0; i < makers.size(); ++i) {
        std::unique_ptr<cWidget> first(makers[i]());
        // The same four position attributes are added to each widget's own attributes.
        QVERIFY(WidgetTest::Load(
            *first, WidgetTest::Element(*first, "x=\"0.1\" y=\"0.2\" width=\"0.3\" height=\"0.4\" " + attributes[i])));
        std::unique_ptr<cWidget> second(makers[i]());
        // The first widget is loaded and the second is new; an empty list means that every
        // property came back the same.
        const QStringList differences = WidgetTest::RoundTripDifferences(*first, *second);
        // On failure the message names the widget type and each difference.
        QVERIFY2(differences.isEmpty(), qPrintable(first->Type() + ": " + differences.join("; ")));
    }
}

void tst_PlainWidgets::neverDisabledByGoingOnAndOffLine()
{
    // Each widget type is built with the arguments it needs, the image one with the configuration.
    std::vector<std::unique_ptr<cWidget>> widgets;
    widgets.emplace_back(new cDateTimeWidget(1, nullptr));
    widgets.emplace_back(new cImageWidget(2, nullptr, *mConfig));
    widgets.emplace_back(new cRectangleWidget(3, nullptr));
    widgets.emplace_back(new cTextWidget(4, nullptr));
    for (auto& widget : widgets) {
        // The spy counts disabledChanged across both calls, so even a disable that is undone by
        // the second call would show up as a non-zero count.
        QSignalSpy disabled(widget.get(), &cWidget::disabledChanged);
        widget->SetOnline();
        QVERIFY(!widget->disabled());
        widget->SetOffline();
        QVERIFY(!widget->disabled());
        QCOMPARE(disabled.count(), 0);
    }
}

// Rows: the widget's type key, two sets of attributes read one after the other, and the resources
// the configuration then says came, changed and went.
void tst_PlainWidgets::propertiesBeforeTheirObjects_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("resources");

    QTest::newRow("date and time")
        << "datetime"
        << "faceFormat=\"analogue\" analogueTimeFormat=\"hh:mm\" dateFormat=\"custom\" customDateFormat=\"d M\" "
           "showBorder=\"no\" textFont=\"exo2\" colour=\"red\" backgroundColour=\"blue\" borderColour=\"#123456\" "
           "radius=\"0.3\""
        << "faceFormat=\"date\" dateFormat=\"MM.dd\" showBorder=\"yes\" colour=\"nocolour\" radius=\"0.3\""
        << QStringList();
    QTest::newRow("date and time, codes outside the tables")
        << "datetime"
        << "faceFormat=\"Digital\" digitalTimeFormat=\"h:mm:a\" dateFormat=\"hidden\""
        << "faceFormat=\"x\" digitalTimeFormat=\"hh:mm\" dateFormat=\"yyyy\" customDateFormat=\"yy\"" << QStringList();
    // The radius is kept as given, beyond its editor range too.
    QTest::newRow("date and time, radius beyond its range") << "datetime"
                                                            << "radius=\"2.5\""
                                                            << "radius=\"-1\"" << QStringList();
    // The image rows send the resource identifiers in the order given. For example, the first
    // image row sends "2" and then "1", touching both the image read second and the one read
    // first.
    QTest::newRow("image") << "image"
                           << "resourceId=\"1\" colour=\"#00ff00\" opacity=\"50\""
                           << "resourceId=\"2\" colour=\"#80ff0000\" opacity=\"250\"" << QStringList { "2", "1" };
    QTest::newRow("image, resources of another image") << "image"
                                                       << "resourceId=\"2\""
                                                       << "opacity=\"abc\"" << QStringList { "1" };
    QTest::newRow("rectangle") << "rect"
                               << "colourMode=\"gradient\" gradientMode=\"l-r\" gradientStartColour=\"red\" "
                                  "gradientEndColour=\"#40ffffff\" colour=\"#102030\" radius=\"0.125\""
                               << "colourMode=\"solid\" gradientMode=\"t-b\" radius=\"1.5\"" << QStringList();
    QTest::newRow("text") << "text"
                          << "text=\"Line one&#10;Line two\" textColour=\"white\" textFont=\"exo2\" "
                             "backgroundColour=\"#80000000\" radius=\"0.2\" textAlignment=\"right\""
                          << "text=\"\" textAlignment=\"RIGHT\" textColour=\"white\" radius=\"inf\"" << QStringList();
}

// Two widgets read from the same elements and told of the same resources, one with its property
// objects made before anything was read and one without: the second makes none meanwhile and
// signals, shows and finally holds exactly what the first does.
void tst_PlainWidgets::propertiesBeforeTheirObjects()
{
    QFETCH(QString, type);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, resources);
    // Picks the class from the type key, with text as the fall-through. Init runs on both widgets,
    // and only the one asked for objects calls AllProperties, whose list is discarded; the call is
    // made only for its effect of creating the property objects.
    auto make = [&](bool objects) -> std::unique_ptr<cWidget> {
        std::unique_ptr<cWidget> widget;
        if (type == cDateTimeWidget::TypeKey())
            widget = std::make_unique<cDateTimeWidget>(1, nullptr);
        else if (type == cImageWidget::TypeKey())
            widget = std::make_unique<cImageWidget>(1, nullptr, *mConfig);
        else if (type == cRectangleWidget::TypeKey())
            widget = std::make_unique<cRectangleWidget>(1, nullptr);
        else
            widget = std::make_unique<cTextWidget>(1, nullptr);
        widget->Init();
        if (objects)
            widget->AllProperties();
        return widget;
    };
    const std::unique_ptr<cWidget> made = make(true);
    const std::unique_ptr<cWidget> plain = make(false);
    // Guards the fall-through: a wrong type key would otherwise quietly test a text widget.
    QCOMPARE(plain->Type(), type);
    // A failing check inside the helper returns only from the helper, not from this test.
    WidgetTest::CompareWithAndWithoutPropertyObjects(*made, *plain, first, second, *mConfig, resources);
    // Stops here after a failure, so the checks below do not run on widgets in an unknown state.
    if (QTest::currentTestFailed())
        return;
    // This call creates the plain widget's property objects now, after all the reading done
    // without them.
    const QList<cProperty*> actual = plain->AllProperties();
    // From now on the objects hold the values, and a change reaches the widget through them.
    QSignalSpy changed(plain.get(), SIGNAL(cornerRadiusChanged()));
    // The property object is found by its display name. The image widget's name list has no
    // Radius, as imageDefaults shows.
    const auto radius = std::find_if(actual.begin(), actual.end(),
        [](const cProperty* property) { return property->name() == QLatin1String("Radius"); });
    // Only the image widget may lack a Radius, so any other missing Radius fails here.
    if (radius == actual.end()) {
        QCOMPARE(type, cImageWidget::TypeKey());
        return;
    }
    (*radius)->setValue(0.75f);
    // The value set through the object is read back from the widget's Qt property, with exactly
    // one change signal.
    QCOMPARE(plain->property("cornerRadius").toFloat(), 0.75f);
    QCOMPARE(changed.count(), 1);
}

// Runs the tests without a GUI application object. The moc include that follows is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_PlainWidgets)
#include "tst_plainwidgets.moc"
