/** The signing texts of the current language, for errors thrown outside components. */
import { currentTexts } from '@app/texts';

export function signingTexts() {
  return currentTexts().assinatura;
}
