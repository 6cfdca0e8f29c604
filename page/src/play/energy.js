// The one check before anything that may cost energy: with an empty meter the coach
// says so and a toast tells when the next cell comes.

import { hasEnergy, refillText } from '../core/records.js';
import { toast } from '../core/toast.js';
import { coachEvent } from './coach-event.js';

export function energyOrSay() {
  if (hasEnergy()) return true;
  coachEvent('noEnergy');
  toast('🔋 Out of energy. Next cell in ' + refillText());
  return false;
}
