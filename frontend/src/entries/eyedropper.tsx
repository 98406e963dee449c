import { EmptyPage } from './EmptyPage';
import { mountPage } from './mount';

mountPage(<EmptyPage name="eyedropper" />, { showWindow: false });
