/*
 * Drives the image, button and slider widgets through direct calls and through fields loaded by
 * name, then checks the stored values and the calls that reach a receiver. A fresh app, scene and
 * receiver are built for each test. Bindings are loaded as JSON whose target id resolves to the
 * receiver's object, and the receiver appends what it hears to a list, so one comparison covers
 * both which calls ran and their order.
 */
#include "engine/UI.h"
#include "tests/engine/PlatformFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dt::test {
namespace {

struct Widgets : ::testing::Test {
    App app{platformRegistry(), [] { AppOptions o; o.keepTrace = true; return o; }()};
    // Built from app, so it must stay declared after it: members are initialised in declaration
    // order.
    TestFields fields{app};
    GameObject* ui = nullptr;
    Receiver* receiver = nullptr;

    void SetUp() override
    {
        app.setScene(std::make_unique<Scene>(app));
        ui = app.createObject("UIController");
        receiver = ui->addComponent<Receiver>();
        // The id that the bindings below name as their "target"; without this entry they would
        // have no object to call.
        fields.ids = {{"ui", ui}};
    }
};

TEST_F(Widgets, ImageFillAmountStaysWithinZeroAndOne)
{
    Image* image = app.createObject("bar")->addComponent<Image>();
    struct Case {
        float set;
        float stored;
    };
    // NaN compares false with both bounds, so a plain clamp could let it through; here it must end
    // as 0, while infinity ends as 1.
    const Case cases[] = {{0.25f, 0.25f}, {1.7f, 1}, {-0.5f, 0}, {1, 1}, {0, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 1}};
    for (const Case& c : cases) {
        image->setFillAmount(c.set);
        EXPECT_EQ(image->fillAmount(), c.stored) << c.set;
    }
    // A scene or a script writes through the registry and is held to the same range.
    for (const Case& c : {Case{3, 1}, Case{-2, 0}, Case{0.5f, 0.5f}}) {
        ASSERT_TRUE(fields.load(*image, "fillAmount", c.set));
        EXPECT_EQ(TestFields::read(*image, "fillAmount").number, c.stored) << c.set;
    }
}

TEST_F(Widgets, AClickRunsTheBindingsOnlyOnAnActiveInteractableEnabledButton)
{
    struct Case {
        const char* name;
        bool active, interactable, enabled, runs;
    };
    const Case cases[] = {
        {"ready", true, true, true, true},
        {"inactive", false, true, true, false},
        {"not interactable", true, false, true, false},
        {"component disabled", true, true, false, false},
    };
    for (const Case& c : cases) {
        // The receiver is shared by all cases, so calls left from the "ready" case would fail the
        // next one.
        receiver->heard.clear();
        GameObject* panel = app.createObject("Panel");
        GameObject* o = app.createObject("LevelButton", panel);
        auto* button = o->addComponent<Button>();
        ASSERT_TRUE(fields.load(*button, "onClick", Json::parse(R"([{"target": "ui", "call": "Receiver.Take", "arg": 3},
                                                                   {"target": "ui", "call": "Receiver.Ping"}])")));
        ASSERT_TRUE(fields.load(*button, "onPress", Json::parse(R"([{"target": "ui", "call": "Receiver.Say", "arg": "down"}])")));
        ASSERT_TRUE(fields.load(*button, "onRelease", Json::parse(R"([{"target": "ui", "call": "Receiver.Say", "arg": "up"}])")));
        button->interactable = c.interactable;
        button->setEnabled(c.enabled);
        // The button's own object is never deactivated, so the "inactive" case passes only if
        // press, release and click look at the parent too.
        panel->setActive(c.active);   // the parent's state decides

        EXPECT_EQ(button->press(), c.runs) << c.name;
        EXPECT_EQ(button->release(), c.runs) << c.name;
        EXPECT_EQ(button->click(), c.runs) << c.name;
        // Follows the calls above: press, release, then click, whose two bindings run in list
        // order.
        const std::vector<std::string> all{"Say down", "Say up", "Take 3", "Ping@0"};
        EXPECT_EQ(receiver->heard, c.runs ? all : std::vector<std::string>{}) << c.name;
    }
}

TEST_F(Widgets, SliderValueStaysInItsRangeAndWholeNumbersRound)
{
    auto* slider = app.createObject("ChildSlider")->addComponent<Slider>();
    struct Case {
        float min, max;
        bool whole;
        float set, stored;
    };
    // With whole numbers a half goes to the even neighbour, so 2.5 gives 2, not 3; 12 ends at the
    // maximum, 10.
    const Case cases[] = {
        {0, 1, false, 0.4f, 0.4f},  {0, 1, false, 1.5f, 1},    {0, 1, false, -0.05f, 0},
        {0, 10, true, 3.4f, 3},     {0, 10, true, 3.6f, 4},    {0, 10, true, 2.5f, 2},
        {0, 10, true, 12, 10},      {2, 5, false, 0, 2},
    };
    for (const Case& c : cases) {
        // The range is set before the value, since setValue clamps against the limits in force at
        // that moment.
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        slider->setValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.stored) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_FLOAT_EQ(TestFields::read(*slider, "value").number, c.stored);
    }
}

TEST_F(Widgets, ASliderLoadedWithItsValueBeforeItsRangeKeepsTheValue)
{
    auto* slider = app.createObject("s")->addComponent<Slider>();
    // 7 is above the maximum a new slider starts with. Clamping it for good here would lose it,
    // and raising the maximum to 10 afterwards could not bring it back.
    ASSERT_TRUE(fields.load(*slider, "value", 7));
    ASSERT_TRUE(fields.load(*slider, "maxValue", 10));
    EXPECT_FLOAT_EQ(slider->value(), 7);
    ASSERT_TRUE(fields.load(*slider, "value", 70));   // a script's set is still held to the range
    EXPECT_FLOAT_EQ(TestFields::read(*slider, "value").number, 10);
}

TEST_F(Widgets, SliderChangesRunOnValueChangedWithTheNewValue)
{
    auto* slider = app.createObject("s")->addComponent<Slider>();
    // Done before any binding exists, so it leaves no entry, and the later 0.95 is a real change
    // from 1.
    slider->setValue(1);
    ASSERT_TRUE(fields.load(*slider, "onValueChanged", Json::parse(R"([{"target": "ui", "call": "Receiver.Level"},
                                                                      {"target": "ui", "call": "Receiver.Take", "arg": 9}])")));
    slider->setValue(0.95f);
    slider->setValue(2);      // clamped to 1: a change
    slider->setValue(1.5f);   // still 1: no change, no call
    slider->setValueWithoutNotify(0.5f);
    // Two changes times two bindings make four entries. Level has no "arg" and gets the new value;
    // Take keeps its fixed 9. The silent set to 0.5 adds nothing but is still stored.
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"Level 0.95", "Take 9", "Level 1", "Take 9"}));
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

} // namespace
} // namespace dt::test
