#include "ui/MainComponent.h"
#include "app/StoredChannel.h"
#include "app/StoredSession.h"

MainComponent::MainComponent()
{
    setSize (760, 560);
    session = readSessionToken();
    channel = readChannel();
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff101217), 0.0f,
                                                       juce::Colour (0xff0b0c0f), static_cast<float> (getHeight())));
    g.fillAll();
}

void MainComponent::resized()
{
}
