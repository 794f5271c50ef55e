/*
 * Parses engine messages through UiProtocol and copies the results into EngineStatus; a port field
 * that reads as absent keeps its previous value.
 */
#include "UiMessages.h"

void EngineStatus::applyPort (const juce::var& message)
{
    const auto port = protocol::readPort (message);
    portStatus = port.status;
    portName = port.name.value_or (portName);
    outputMode = port.mode.value_or (outputMode);
    activeOutput = port.active.value_or (activeOutput);
}

void EngineStatus::applyMts (const juce::var& message)
{
    const auto mts = protocol::readMts (message);
    mtsStatus = mts.status;
    mtsClients = mts.clients;
}
